# What users and CI type. Every build lives under build/.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_NATIVE := cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The toolchain file counts only when the folder is first configured: given
# again, it would only draw CMake's warning that it goes unused.
CMAKE_WIN64 := cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  $(if $(wildcard build/win64/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake) \
  -DQUILLON_TESTS=ON -DQUILLON_BENCH=OFF
CMAKE_ASAN := cmake -S . -B build/native-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON \
  -DQUILLON_BENCH=OFF

.PHONY: all deps build native win64 asan test demo clean
all: build

deps:
	@bash cmake/deps.sh

native: deps
	@$(CMAKE_NATIVE) >/dev/null
	cmake --build build/native -j$(JOBS)

win64: deps
	@$(CMAKE_WIN64) >/dev/null
	cmake --build build/win64 -j$(JOBS)

build: native win64

asan: deps
	@$(CMAKE_ASAN) >/dev/null
	cmake --build build/native-asan -j$(JOBS)

# Builds the suites and what they load, nothing more: under sanitizers, and
# for Windows to run under Wine.
test: deps
	@$(CMAKE_ASAN) >/dev/null
	cmake --build build/native-asan -j$(JOBS) --target quillon_tests
	@$(CMAKE_WIN64) >/dev/null
	cmake --build build/win64 -j$(JOBS) --target quillon_tests
	cd build/native-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS)
	cd build/win64 && ctest --output-on-failure -j$(JOBS)

# Builds what the demo runs: the plug-in and the runner.
demo: deps
	@$(CMAKE_NATIVE) >/dev/null
	@echo "First build: about 1 minute on 2 cores"
	cmake --build build/native -j$(JOBS) --target quillon quillon-run
	@bash cmake/demo.sh

clean:
	rm -rf build
