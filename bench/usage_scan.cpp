// CollectVariableFormatUsage on one document of 5,000 user variable formats
// and 100,000 variables spread over 4,500 of them, through the whole path
// (tools, wrappers, COM face, host), against its floors: the host calls of a
// scan that reads every variable's format name (the wrapped host operations)
// made straight from the loop, without any list work, and the same sequence
// made on the COM face itself, below the wrappers. The scan reads each name
// once, so it makes fewer calls than its floors. ScanAgainstComFace times the
// scan and the COM-face sequence in turn, iteration by iteration, and prints
// their ratio.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "inprocess.h"
#include "runtime/callslot.h"
#include "runtime/hostapi.h"
#include "runtime/hostiface.h"
#include "tools/hostdoc.h"
#include "tools/usage.h"
#include "util/memory.h"

namespace {

const int kFormats = 5000, kUsedFormats = 4500, kVariables = 100000, kPerParagraph = 100;

uint32_t BuildDocument(FmSession *s) {
  uint32_t doc = FmBuildDocument(s, "/bench/usage.fm");
  for (int i = 0; i < kFormats; i++)
    FmBuildVariableFormat(s, doc, ("Format " + std::to_string(i)).c_str(), "x");
  for (int v = 0; v < kVariables;) {
    std::string text;
    for (int k = 0; k < kPerParagraph; k++, v++)
      text += "{Format " + std::to_string((v * 7919) % kUsedFormats) + "}";
    FmBuildParagraph(s, doc, "Body", text.c_str());
  }
  return doc;
}

void Scan(benchmark::State &state) {
  InProcessHost h = ConnectInProcess();
  uint32_t doc = BuildDocument(h.session);
  size_t used = 0;
  for (auto _ : state) {
    state.PauseTiming();  // the lists are the caller's: made and freed outside the scan
    UsageLists lists = UsageListsNew();
    state.ResumeTiming();
    CollectVariableFormatUsage(doc, lists.used, lists.notUsed);
    state.PauseTiming();
    used = StrListCount(lists.used);
    UsageListsFree(&lists);
    state.ResumeTiming();
  }
  state.counters["used"] = (double)used;
  DisconnectInProcess(&h);
}

// ---- The floors ----------------------------------------------------------------------------

struct Face {
  IUnknown *api;
  uint32_t doc;
  int32_t err = 0;

  uint32_t Id(uint32_t d, uint32_t object, int32_t prop) {
    PropIdent ident = {prop, 0, nullptr};
    uint32_t id = 0;
    CallSlot<HostSlot::GetId>(api, d, object, &ident, &err, &id);
    return id;
  }
  int32_t Int(uint32_t d, uint32_t object, int32_t prop) {
    PropIdent ident = {prop, 0, nullptr};
    int32_t value = 0;
    CallSlot<HostSlot::GetInt>(api, d, object, &ident, &err, &value);
    return value;
  }
  void SetInt(uint32_t d, uint32_t object, int32_t prop, int32_t value) {
    PropIdent ident = {prop, 0, nullptr};
    CallSlot<HostSlot::SetInt>(api, d, object, &ident, value, &err);
  }
  void String(uint32_t object) {
    PropIdent ident = {PropName, 0, nullptr};
    char *text = nullptr;
    CallSlot<HostSlot::GetString>(api, doc, object, &ident, &err, &text);
    benchmark::DoNotOptimize(text);
    CoTaskMemFree(text);
  }
};

// The scan's host calls made straight on the face: every variable's format
// name read, as a scan that keeps nothing between variables would.
void FaceSequence(Face &f) {
  uint32_t doc = f.doc;
  f.SetInt(0, 0, PropSessionDisplaying, 0);
  int32_t saved = f.Int(0, doc, PropDocScanSetting);
  f.SetInt(0, doc, PropDocScanSetting, 1);
  for (uint32_t v = f.Id(0, doc, PropFirstVariable); v; v = f.Id(doc, v, PropNextVariable)) {
    uint32_t format = f.Id(doc, v, PropVariableFormat);
    if (f.Int(doc, format, PropVariableFormatIsSystem)) continue;
    f.String(format);
  }
  for (uint32_t format = f.Id(0, doc, PropFirstVariableFormat); format;
       format = f.Id(doc, format, PropNextVariableFormat)) {
    if (f.Int(doc, format, PropVariableFormatIsSystem)) continue;
    f.String(format);
  }
  f.SetInt(0, doc, PropDocScanSetting, saved);
  f.SetInt(0, 0, PropSessionDisplaying, 1);
  CallSlot<HostSlot::RedisplayDocument>(f.api, doc, &f.err);
}

void ComFaceCalls(benchmark::State &state) {
  InProcessHost h = ConnectInProcess();
  Face f = {FmHostObject(h.host), BuildDocument(h.session)};
  for (auto _ : state) FaceSequence(f);
  DisconnectInProcess(&h);
}

// Seconds of processor time this thread has used: on a machine shared with
// other work, the wall clock also counts the time the thread waited.
double ThreadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return (double)now.tv_sec + now.tv_nsec * 1e-9;
}

// The scan and the face sequence on the same document, one after the other
// in every iteration, so that both meet the same state of the machine;
// `ratio` is the scan's processor time over the sequence's.
void ScanAgainstComFace(benchmark::State &state) {
  InProcessHost h = ConnectInProcess();
  Face f = {FmHostObject(h.host), BuildDocument(h.session)};
  double face = 0, scan = 0;
  for (auto _ : state) {
    UsageLists lists = UsageListsNew();
    double start = ThreadSeconds();
    FaceSequence(f);
    double middle = ThreadSeconds();
    CollectVariableFormatUsage(f.doc, lists.used, lists.notUsed);
    double end = ThreadSeconds();
    UsageListsFree(&lists);
    face += middle - start;
    scan += end - middle;
  }
  state.counters["face_ms"] = face * 1e3 / (double)state.iterations();
  state.counters["scan_ms"] = scan * 1e3 / (double)state.iterations();
  state.counters["ratio"] = face > 0 ? scan / face : 0;
  DisconnectInProcess(&h);
}

// The floor: the same sequence through the runtime's wrappers, which copy
// every string the host hands over into the plug-in's heap.
void HostCallsFloor(benchmark::State &state) {
  InProcessHost h = ConnectInProcess();
  uint32_t doc = BuildDocument(h.session);
  for (auto _ : state) {
    HostSetInt(0, 0, PropSessionDisplaying, 0);
    int32_t saved = HostGetInt(0, doc, PropDocScanSetting);
    HostSetInt(0, doc, PropDocScanSetting, 1);
    for (uint32_t v = HostGetId(0, doc, PropFirstVariable); v;
         v = HostGetId(doc, v, PropNextVariable)) {
      uint32_t format = HostGetId(doc, v, PropVariableFormat);
      if (HostGetInt(doc, format, PropVariableFormatIsSystem)) continue;
      char *name = HostGetString(doc, format, PropName);
      benchmark::DoNotOptimize(name);
      MemFree(name);
    }
    for (uint32_t format = HostGetId(0, doc, PropFirstVariableFormat); format;
         format = HostGetId(doc, format, PropNextVariableFormat)) {
      if (HostGetInt(doc, format, PropVariableFormatIsSystem)) continue;
      char *name = HostGetString(doc, format, PropName);
      benchmark::DoNotOptimize(name);
      MemFree(name);
    }
    HostSetInt(0, doc, PropDocScanSetting, saved);
    HostSetInt(0, 0, PropSessionDisplaying, 1);
    HostRedisplayDocument(doc);
  }
  DisconnectInProcess(&h);
}

BENCHMARK(ComFaceCalls)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(HostCallsFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Scan)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ScanAgainstComFace)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
