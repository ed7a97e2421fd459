# What users and CI type. Every build lives under build/.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_NATIVE := cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
CMAKE_WIN64 := cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUILLON_TESTS=ON -DQUILLON_BENCH=OFF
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

test: build asan
	cd build/native-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS)
	cd build/win64 && ctest --output-on-failure -j$(JOBS)

demo: build
	@bash cmake/demo.sh

clean:
	rm -rf build
