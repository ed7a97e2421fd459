// "List Variable Format Usage" of the book window (CommandListUsageBook), and
// its by-name form (CommandListUsageBookByName, 60 names used), on books of
// 50 and 500 files. Besides the time, the counters tell how many files the
// command opened (the status lines that name one) and whether
// memory grows with the number of files: the most documents open at once
// during the walk, the heap in use at each file (sampled when the status
// line changes) above what it was before the command, and what is left in
// use after it. The host's own object table, which keeps a slot for every
// object it ever made, is counted apart (host_table_kb), and its record of
// every status line shown is emptied as the walk goes; the rest is the
// walk's.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "inprocess.h"
#include "runtime/callbacks.h"
#include "tools/commands.h"

namespace {

struct Sampler {
  FmSession *session;
  size_t base, baseTable;
  size_t peak = 0, maxOpen = 0, shown = 0;

  size_t TableBytes() const { return FmObjectTableBytes(session); }
  // Heap in use above the start, the host's table growth taken out.
  size_t Above() const {
    size_t now = mallinfo2().uordblks, table = TableBytes() - baseTable;
    return now > base + table ? now - base - table : 0;
  }
};

void Sample(void *context, const FmEvent &event) {
  Sampler *sampler = static_cast<Sampler *>(context);
  if (event.type != EventStatusLine) return;
  FmClearStatusLines(sampler->session);  // the host's record for tests, not the walk's memory
  if (!event.text->empty()) sampler->shown++;
  size_t open = FmOpenDocuments(sampler->session).size();
  if (open > sampler->maxOpen) sampler->maxOpen = open;
  size_t above = sampler->Above();
  if (above > sampler->peak) sampler->peak = above;
}

void ListBook(benchmark::State &state) {
  const int files = (int)state.range(0);
  const int32_t command = (int32_t)state.range(1);
  InProcessHost h = ConnectInProcess();
  FmSession *s = h.session;
  uint32_t book = FmBuildBook(s, "/bench/Big.book");
  for (int i = 0; i < files; i++) {
    std::string path = "/bench/chapter" + std::to_string(i) + ".fm";
    uint32_t doc = FmBuildDocument(s, path.c_str());
    for (int f = 0; f < 20; f++)
      FmBuildVariableFormat(s, doc, ("Format " + std::to_string((i + f) % 60)).c_str(), "x");
    FmBuildParagraph(s, doc, "Body", ("{Format " + std::to_string(i % 60) + "}").c_str());
    FmBuildClose(s, doc);
    FmBuildFile(s, book, 0, path.c_str());
  }
  FmBuildActivate(s, book);
  Sampler sampler{s, 0, 0};
  FmSessionOnEvent(s, Sample, &sampler);
  size_t left = 0;
  for (auto _ : state) {
    sampler.base = mallinfo2().uordblks;
    sampler.baseTable = sampler.TableBytes();
    sampler.shown = 0;
    ClientCommand(command);
    state.PauseTiming();
    for (uint32_t d : FmOpenDocuments(s)) FmClose(s, d);  // the output document
    left = sampler.Above();
    state.ResumeTiming();
  }
  state.counters["files"] = files;
  state.counters["files_opened"] = (double)sampler.shown;
  state.counters["max_open_docs"] = (double)sampler.maxOpen;
  state.counters["peak_above_kb"] = sampler.peak / 1024.0;
  state.counters["left_kb"] = left / 1024.0;
  state.counters["host_table_kb"] = (sampler.TableBytes() - sampler.baseTable) / 1024.0;
  FmSessionOnEvent(s, nullptr, nullptr);
  DisconnectInProcess(&h);
}
BENCHMARK(ListBook)
    ->ArgNames({"files", "command"})
    ->Args({50, CommandListUsageBook})
    ->Args({500, CommandListUsageBook})
    ->Args({50, CommandListUsageBookByName})
    ->Args({500, CommandListUsageBookByName})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
