// PathExpandVariables over a 4095-byte path of "$" against one of letters:
// every "$" names the rest of its component, and the two should cost about
// the same.
#include <benchmark/benchmark.h>

#include <cstring>

#include "util/path.h"

namespace {

void Expand(benchmark::State &state, char fill) {
  char path[PathBufferSize];
  for (auto _ : state) {
    memset(path, fill, PathBufferSize - 1);
    path[PathBufferSize - 1] = 0;
    PathExpandVariables(path);
    benchmark::DoNotOptimize(path);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (PathBufferSize - 1));
}

void ExpandLetters(benchmark::State &state) { Expand(state, 'a'); }
void ExpandDollars(benchmark::State &state) { Expand(state, '$'); }

}  // namespace

BENCHMARK(ExpandLetters);
BENCHMARK(ExpandDollars);
