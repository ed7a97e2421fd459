// ConvertText from FrameRoman to UTF-8 over 1 MiB of prose with a tab every
// 40 bytes (so about 26,000 runs), against the floor: one ICU conversion of
// the same bytes through the same two converters, opened once.
#include <benchmark/benchmark.h>

#include <string>

#include "util/encoding.h"
#include "util/icu.h"
#include "util/memory.h"

namespace {

const char kFrameRoman[] = "zidoz-fm-roman-windows";

void UseBuiltIcuData() {
  static const bool done = [] {
    IcuSetDataDirectory(QUILLON_ICU_DATA_DIR);
    return true;
  }();
  (void)done;
}

// FrameRoman prose with some upper-half letters; byte 0x08 (FrameRoman's tab)
// at every 40th byte.
const std::string &Prose() {
  static const std::string text = [] {
    const char *words[] = {"variable ", "formats ", "Gr\x9A\xA7" "e ", "caf\x8E ", "used ",
                           "\xD2quoted\xD3 ", "book ", "document ", "na\x95ve ", "list "};
    std::string s;
    for (size_t i = 0; s.size() < (1u << 20); i++) s += words[(i * 7) % 10];
    s.resize(1u << 20);
    for (size_t i = 39; i < s.size(); i += 40) s[i] = '\x08';
    return s;
  }();
  return text;
}

void ConvertTextFrameRomanToUtf8(benchmark::State &state) {
  UseBuiltIcuData();
  const std::string &text = Prose();
  for (auto _ : state) {
    char *utf8 = ConvertText(text.c_str(), kFrameRoman, "UTF-8", 0, 0);
    benchmark::DoNotOptimize(utf8);
    MemFree(utf8);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void IcuFloor(benchmark::State &state) {
  UseBuiltIcuData();
  const std::string &text = Prose();
  IcuError error = IcuZeroError;
  IcuConverter *decoder = IcuConverterOpen(kFrameRoman, &error);
  IcuConverter *encoder = IcuConverterOpen("UTF-8", &error);
  if (IcuFailure(error)) {
    state.SkipWithError("the converters cannot be opened");
    return;
  }
  std::u16string units(2 * text.size() + 1, u'\0');
  std::string out(4 * text.size() + 4, '\0');
  for (auto _ : state) {
    IcuError e = IcuZeroError;
    int32_t n = IcuConverterToUnits(decoder, reinterpret_cast<IcuUnit *>(&units[0]),
                                    (int32_t)units.size(), text.data(), (int32_t)text.size(), &e);
    int32_t m = IcuConverterFromUnits(encoder, &out[0], (int32_t)out.size(),
                                      reinterpret_cast<IcuUnit *>(&units[0]), n, &e);
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
  IcuConverterClose(decoder);
  IcuConverterClose(encoder);
}

BENCHMARK(ConvertTextFrameRomanToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(IcuFloor)->Unit(benchmark::kMillisecond);

}  // namespace
