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
# The fuzz targets, with clang's libFuzzer; `make fuzz` runs each for FUZZ_SECONDS.
CMAKE_FUZZ := cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQUILLON_SANITIZE=ON -DQUILLON_FUZZ=ON -DQUILLON_TESTS=OFF \
  -DQUILLON_BENCH=OFF
FUZZ_SECONDS ?= 60

.PHONY: all deps build native win64 asan fuzz-build fuzz test sweep demo clean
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

fuzz-build: deps
	@$(CMAKE_FUZZ) >/dev/null
	cmake --build build/fuzz -j$(JOBS) --target quillon_fuzz

fuzz: fuzz-build
	@bash fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# Builds the suites and what they load, nothing more: under sanitizers, for
# Windows to run under Wine, and the fuzz targets, which run their seeds once
# as regression tests.
test: fuzz-build
	@$(CMAKE_ASAN) >/dev/null
	cmake --build build/native-asan -j$(JOBS) --target quillon_tests
	@$(CMAKE_WIN64) >/dev/null
	cmake --build build/win64 -j$(JOBS) --target quillon_tests
	cd build/native-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS)
	cd build/fuzz/fuzz && ctest --output-on-failure -j$(JOBS)
	cd build/win64 && ctest --output-on-failure -j$(JOBS)

# The fault sweep in full, under sanitizers: every command run with each of
# its host calls and each of its allocations failing in turn, and the rules
# checked after every run (`make test` runs a sample of it).
sweep: deps
	@$(CMAKE_ASAN) >/dev/null
	cmake --build build/native-asan -j$(JOBS) --target quillon_sweep
	cd build/native-asan/tests && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ./quillon_sweep

# Builds what the demo runs: the plug-in and the runner.
demo: deps
	@$(CMAKE_NATIVE) >/dev/null
	@echo "First build: about 1 minute on 2 cores"
	cmake --build build/native -j$(JOBS) --target quillon quillon-run
	@bash cmake/demo.sh

clean:
	rm -rf build
