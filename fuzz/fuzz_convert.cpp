// Text conversions between every pair of the system's character sets:
// ConvertText by converter name (the editor's converters are the stand-ins
// the build makes), ConvertByCode by EncodingCode (the font tables
// included), the host-name and process-encoding forms, and the locale ones.
//
// Input fields: from, to (indexes into the names below, or codes 0-17),
// flags (bit 0 keepControls, bit 1 escape, bit 2 UTF-8 source of a font),
// then the rest of the input is the source text: bytes up to the first zero,
// or for a UTF-16 source, units up to the first zero unit.
//
// Besides running clean, every result ends within its block, and valid UTF-8
// that went to UTF-16 and back is the text it was.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// Every converter name the system uses, and two it does not know.
const char *const kNames[] = {
    "zidoz-fm-roman-windows", "zidoz-fm-shift-jis", "zidoz-fm-ksc-5601", "zidoz-fm-big5",
    "zidoz-fm-gb2312", "UTF-8", "UTF-16", "locale", "ISO-8859-1", "US-ASCII", "windows-1252",
    "macintosh", "JIS7", "EUC-JP", "EUC-CN", "HZ", "no-such-converter", ""};
const uint32_t kNameCount = sizeof kNames / sizeof kNames[0];

const uint32_t kCodeCount = 19;  // 0-17, and 18, which has no name

[[noreturn]] void Fail(const char *what, const char *a, const char *b) {
  fprintf(stderr, "%s\n  [%s]\n  [%s]\n", what, a, b);
  abort();
}

// Reads a result up to its end, a zero unit for UTF-16 text and a zero byte
// otherwise, which the sanitizer checks lies within the block.
size_t ReadToEnd(const char *result, bool utf16) {
  if (!result) return 0;
  return utf16 ? Utf16Length(reinterpret_cast<const WCHAR *>(result)) : strlen(result);
}

void Convert(const char *source, const char *from, const char *to, int flags) {
  char *result = ConvertText(source, from, to, flags & 1, flags & 2);
  ReadToEnd(result, *from && strcmp(to, "UTF-16") == 0);  // no from: a plain copy
  MemFree(result);
}

// Valid UTF-8 goes to UTF-16 and back unchanged.
void CheckUtf8RoundTrip(const char *source) {
  if (!Utf8IsValid(source) || !*source) return;
  char *units = ConvertText(source, "UTF-8", "UTF-16", 0, 0);
  char *back = ConvertText(units, "UTF-16", "UTF-8", 0, 0);
  // ICU takes surrogates and values past U+10FFFF, which Utf8IsValid lets
  // by, as malformed: such text does not come back.
  bool strict = true;
  for (const char *p = source; *p; p += Utf8ValidSequenceLength(p)) {
    int32_t c = Utf8Decode(p);
    static const int32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    strict = strict && c >= kLeast[Utf8ValidSequenceLength(p)] && c <= 0x10FFFF &&
             !(c >= 0xD800 && c <= 0xDFFF);
  }
  if (strict && strcmp(back, source) != 0) Fail("valid UTF-8 does not come back", source, back);
  MemFree(back);
  MemFree(units);
}

}  // namespace

// Without the converter data every run of the editor's sets would be
// dropped, and the fuzzing would go round ICU's failure path only.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  SetEncoding("FrameRoman");
  char *e = ConvertText("\x8E", "zidoz-fm-roman-windows", "UTF-8", 0, 0);
  if (strcmp(e, "\xC3\xA9") != 0) Fail("no stand-in converters in", QUILLON_ICU_DATA_DIR, e);
  MemFree(e);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = FuzzInputOf(data, size);
  uint32_t from = FuzzChoice(&in, kNameCount), to = FuzzChoice(&in, kNameCount);
  int flags = (int)FuzzChoice(&in, 8);
  // Two zero bytes after the text end it both as bytes and as units, and
  // an odd byte count still ends on a whole unit.
  std::string text = FuzzRest(&in);
  text.append(3, '\0');
  const char *source = text.c_str();

  Convert(source, kNames[from], kNames[to], flags);
  EncodingCode fromCode = (EncodingCode)(from % kCodeCount);
  EncodingCode toCode = (EncodingCode)(to % kCodeCount);
  if (fromCode <= CodeUtf16) {  // a source code past 17 is an assertion failure
    char *result = ConvertByCode(source, fromCode, toCode, flags & 1, flags & 4);
    ReadToEnd(result, toCode == CodeUtf16);
    MemFree(result);
  }
  EncodingId id = (EncodingId)(from % EncodingCount), other = (EncodingId)(to % EncodingCount);
  MemFree(ConvertFmEncoding(source, EncodingRecordName(id), EncodingRecordName(other)));
  MemFree(ConvertFmEncodingKeepControls(source, EncodingRecordName(id), "UTF-16"));
  MemFree(Utf8ToEncoding(source, id));
  MemFree(EncodingToUtf8(source, id));
  MemFree(LocaleToUtf8(source));
  MemFree(Utf8ToLocale(source));
  CheckUtf8RoundTrip(source);

  char *unescaped = StrDuplicate(source);
  UnescapeHexBytes(unescaped);
  MemFree(unescaped);
  std::string ansi(text.size(), '\0');
  CopyToAnsi(&ansi[0], source, -1);
  return 0;
}
