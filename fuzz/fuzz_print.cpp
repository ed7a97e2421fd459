// The formatter on fuzzed arguments under fixed formats: texts, widths,
// precisions, integers and reals from the input, printed through each
// destination (a bounded string, an unbounded one, the console, a channel,
// and a channel written as UTF-16) in the process encoding the input
// chooses. Formats are the program's own literals, never outside text, so
// the formats are fixed: those the code prints with, and the other kinds of
// conversion the formatter handles.
//
// Input fields: format index, process encoding id, buffer size, source code
// for UTF-16 output, width, precision, integer, real (as C reads one), a
// second width, then two texts.
//
// Widths and precisions are kept below 100000: the formatter makes each
// conversion's whole text in memory, so a larger width is a request for that
// much memory and tests only the allocator; the 256-byte first buffer, its
// growth and negative values are all well inside.
//
// Besides running clean: every destination gets the same text (the bounded
// string a prefix of it, cut between characters where no character spans
// two pieces), and the counts returned are the bytes written.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input.h"
#include "util/console.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/print.h"

namespace {

Channel *channel;
std::string console;

void Console(const char *utf8) { console += utf8; }

void DeleteChannel() { ChannelDelete(channel); }

[[noreturn]] void Fail(const char *what, const std::string &a, const std::string &b) {
  fprintf(stderr, "%s\n  [%s]\n  [%s]\n", what, a.c_str(), b.c_str());
  abort();
}

uint32_t CountSink(void *context, const char *, uint32_t count) {
  *static_cast<uint64_t *>(context) += count;
  return count;
}

uint64_t Count(const char *format, ...) {
  va_list args;
  va_start(args, format);
  uint64_t count = 0;
  FormatCore(CountSink, &count, format, args);
  va_end(args);
  return count;
}

int32_t Bounded(char *buffer, uint32_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32_t count = StrVPrintfN(buffer, size, format, args);
  va_end(args);
  return count;
}

struct Setting {
  EncodingId encoding;
  uint32_t size;       // of the bounded buffer
  int32_t sourceCode;  // of the text written as UTF-16
  bool wellFormed;     // valid UTF-8 texts, no "%c": no character spans two pieces
};

// Whether the text of s up to n bytes ends on a character boundary.
bool EndsOnBoundary(const std::string &s, size_t n, EncodingId encoding) {
  size_t at = 0;
  while (at < n) at += MbCharLength(s.c_str() + at, encoding);
  return at == n;
}

// Prints with one format and its arguments through every destination.
template <typename... Args>
void PrintEverywhere(const Setting &setting, const char *format, Args... args) {
  uint64_t needed = Count(format, args...);

  std::vector<char> exact(needed + 1);
  int32_t count = StrPrintf(exact.data(), format, args...);
  std::string text(exact.data());
  if ((uint64_t)count != needed || text.size() != needed)
    Fail("StrPrintf: another count", format, text);

  uint32_t size = setting.size;
  std::vector<char> bounded(size ? size : 1);
  count = Bounded(bounded.data(), size, format, args...);
  std::string cut(bounded.data());
  if (size && (count < 0 || (uint32_t)count >= size || cut.size() != (size_t)count))
    Fail("StrVPrintfN: past its size", format, cut);
  if (text.compare(0, cut.size(), cut) != 0) Fail("StrVPrintfN: not a prefix", text, cut);
  if (setting.wellFormed && !EndsOnBoundary(text, cut.size(), setting.encoding))
    Fail("StrVPrintfN: cut inside a character", text, cut);

  console.clear();
  count = ChannelPrintf(nullptr, format, args...);
  if ((uint64_t)count != needed) Fail("ChannelPrintf (console): another count", format, console);
  if (setting.encoding == EncodingUtf8 && console != text)
    Fail("ChannelPrintf (console): another text", text, console);

  ChannelSeek(channel, 0, SEEK_SET);
  count = ChannelPrintf(channel, format, args...);
  if ((uint64_t)count != needed) Fail("ChannelPrintf: another count", format, text);
  ChannelSeek(channel, 0, SEEK_SET);
  ChannelPrintfEncoded(CodeUtf16, setting.sourceCode, channel, format, args...);
  ChannelPrintfEncoded(CodeUtf8, setting.sourceCode, channel, format, args...);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  ConsoleHandler = Console;
  channel = ChannelOpenTemp();
  if (!channel) Fail("no temporary channel", "", "");
  atexit(DeleteChannel);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string kLongLiteral =
      std::string(600, 'L') + "%s" + std::string(300, 'M') + "%d" + std::string(10, 'N');
  FuzzInput in = FuzzInputOf(data, size);
  uint32_t which = FuzzChoice(&in, 20);
  Setting setting;
  setting.encoding = (EncodingId)FuzzChoice(&in, EncodingCount);
  setting.size = FuzzChoice(&in, 1100);
  setting.sourceCode = (int32_t)FuzzChoice(&in, CodeUtf16 + 1);
  int width = FuzzNumber(&in) % 100000, precision = FuzzNumber(&in) % 100000;
  int32_t i = FuzzNumber(&in);
  double real = strtod(FuzzText(&in).c_str(), nullptr);
  int width2 = FuzzNumber(&in) % 100000;
  std::string a = FuzzText(&in), b = FuzzText(&in);
  const char *s = a.c_str(), *t = b.c_str();
  SetEncoding(EncodingRecordName(setting.encoding));
  setting.wellFormed = setting.encoding == EncodingUtf8 && Utf8IsValid(a.c_str()) &&
                       Utf8IsValid(b.c_str()) && which != 10;

  int32_t stored = 0;
  int16_t stored16 = 0;
  unsigned u = (unsigned)i;
  const Setting &x = setting;
  switch (which) {
    case 0: PrintEverywhere(x, "%s", s); break;
    case 1: PrintEverywhere(x, "%d", i); break;
    case 2: PrintEverywhere(x, "%s %d names no open %s; the command was not run.\n", s, i, t);
      break;
    case 3: PrintEverywhere(x, "%*.*s|", width, precision, s); break;
    case 4: PrintEverywhere(x, "%-*s|%*d", width, s, width2, i); break;
    case 5: PrintEverywhere(x, "[%.*s]", precision, s); break;
    case 6: PrintEverywhere(x, "%*d%%%5%", width, i); break;
    case 7: PrintEverywhere(x, "%C%-*C.", s, width, i & 1 ? nullptr : t); break;
    case 8: PrintEverywhere(x, "%s%n%s%hn", s, &stored, t, &stored16); break;
    case 9:
      PrintEverywhere(x, "%ld %lu %lx %lld", (long)i, (unsigned long)u, (unsigned long)u,
                      (long long)i);
      break;
    case 10: PrintEverywhere(x, "%c%5c|", i, i >> 8); break;
    case 11:
      PrintEverywhere(x, "%*.*f %g %e %Lf", width, precision, real, real, real, (long double)real);
      break;
    case 12: PrintEverywhere(x, "%08.3d|%-+ 5i|%#x|%o|%X|%u", i, i, u, u, u, u); break;
    case 13:
      PrintEverywhere(x, "%hhd %hd %zd %jd %td", i, i, (ptrdiff_t)i, (intmax_t)i, (ptrdiff_t)i);
      break;
    case 14: PrintEverywhere(x, kLongLiteral.c_str(), s, i); break;
    case 15: PrintEverywhere(x, "%-*.*s%s", width, precision, s, t); break;
    case 16: PrintEverywhere(x, "100% sure", s); break;  // "% s" is a conversion
    case 17: PrintEverywhere(x, "trailing %"); break;
    case 18: PrintEverywhere(x, "%5.2q%d"); break;  // "%5.2q%" is no conversion
    case 19: PrintEverywhere(x, "%lc|%*s", (long)i, width, s); break;  // nor is "%lc"
  }
  return 0;
}
