// The floor of every tool benchmark: property reads through the offline
// host's COM face, called slot by slot as the runtime's wrappers call them.
#include <benchmark/benchmark.h>

#include "host/builder.h"
#include "host/face.h"
#include "runtime/hostiface.h"

namespace {

template <typename S, typename... A>
HRESULT Call(IUnknown *object, A... args) {
  void *const *table = *reinterpret_cast<void *const *const *>(object);
  return reinterpret_cast<typename S::Fn *>(table[S::number])(object, args...);
}

// A document with many variable formats; each iteration reads the next
// format's id and its system flag, walking the chain and starting over.
void PropertyReads(benchmark::State &state) {
  FmSession *s = FmSessionNew(nullptr);
  FmHost *host = FmHostNew(s);
  IUnknown *api = FmHostObject(host);
  uint32_t doc = FmBuildDocument(s, "/bench.fm");
  for (int i = 0; i < 5000; i++)
    FmBuildVariableFormat(s, doc, ("Format " + std::to_string(i)).c_str(), "x");
  PropIdent first{FmPropFirstVariableFormat, 0, nullptr};
  PropIdent next{FmPropNextVariableFormat, 0, nullptr};
  PropIdent system{FmPropVariableFormatIsSystem, 0, nullptr};
  uint32_t format = 0;
  int32_t err, flag;
  for (auto _ : state) {
    if (!format) Call<HostSlot::GetId>(api, 0u, doc, &first, &err, &format);
    Call<HostSlot::GetInt>(api, doc, format, &system, &err, &flag);
    Call<HostSlot::GetId>(api, doc, format, &next, &err, &format);
    benchmark::DoNotOptimize(flag);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  FmHostFree(host);
  FmSessionFree(s);
}
BENCHMARK(PropertyReads)->Iterations(500000);

}  // namespace
