// The cost the runtime adds around host calls: one wrapper call into a host
// slot that answers at once, copying a host list of property values, and
// growing a property list one entry at a time (the array is resized on every
// append).
#include <benchmark/benchmark.h>

#include <cstring>
#include <typeinfo>

#include "runtime/client.h"
#include "runtime/hostapi.h"
#include "runtime/propval.h"

namespace {

HRESULT GetInt(IUnknown *, uint32_t, uint32_t, const PropIdent *, int32_t *err, int32_t *value) {
  *err = 0;
  *value = 7;
  return S_OK;
}

// A host whose table has the one slot the benchmark calls, laid out as g++
// lays out a class derived from IUnknown.
struct MinimalHost {
  const void *prefix[2] = {nullptr, &typeid(IUnknown)};
  void *slots[90] = {};
  void **table = slots;
  MinimalHost() { slots[85] = reinterpret_cast<void *>(&GetInt); }
  IUnknown *Unknown() { return reinterpret_cast<IUnknown *>(&table); }
};

void BM_WrapperCall(benchmark::State &state) {
  MinimalHost host;
  ClientState.interfaces[HostApi0] = host.Unknown();
  for (auto _ : state) benchmark::DoNotOptimize(HostGetInt(1, 2, 155));
  ClientState.interfaces[HostApi0] = nullptr;
}
BENCHMARK(BM_WrapperCall);

void BM_PropValListCopy(benchmark::State &state) {
  PropValList source = {};
  for (int i = 0; i < state.range(0); i++) {
    if (i % 2) PropValListSetInt(&source, i + 1, i);
    else PropValListSetString(&source, i + 1, "Paragraph format name");
  }
  for (auto _ : state) {
    PropValList copy;
    PropValListCopy(&copy, &source);
    PropValListFree(&copy);
  }
  PropValListFree(&source);
}
BENCHMARK(BM_PropValListCopy)->Arg(16)->Arg(256);

void BM_PropValListAppend(benchmark::State &state) {
  for (auto _ : state) {
    PropValList list = {};
    for (int i = 0; i < state.range(0); i++) PropValListSetInt(&list, i + 1, i);
    PropValListFree(&list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PropValListAppend)->Arg(18)->Arg(256);

}  // namespace
