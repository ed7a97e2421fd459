// RemoveNonListFormats on a document of 2,000 user variable formats against
// a keep table of 2,000 rows naming every one of them, so that nothing is
// deleted and every run does the same work.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "inprocess.h"
#include "tools/keeplist.h"
#include "tools/toolutil.h"

namespace {

const int kFormats = 2000;

void RemoveNonList(benchmark::State &state) {
  InProcessHost h = ConnectInProcess();
  uint32_t doc = FmBuildDocument(h.session, "/bench/target.fm");
  uint32_t list = FmBuildDocument(h.session, "/bench/keep.fm");
  std::vector<std::vector<std::string>> rows = {{KeepListHeading}};
  for (int i = 0; i < kFormats; i++) {
    std::string name = "Format " + std::to_string(i);
    FmBuildVariableFormat(h.session, doc, name.c_str(), "x");
    rows.push_back({name});
  }
  uint32_t table = FmBuildTable(h.session, list, "Format A", rows);
  for (auto _ : state) RemoveNonListFormats(doc, list, table);
  state.counters["formats"] = kFormats;
  state.counters["rows"] = kFormats + 1;
  DisconnectInProcess(&h);
}
BENCHMARK(RemoveNonList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
