// Writes the ICU mapping file (.ucm) of one stand-in for the editor's own
// converters, for makeconv to compile:
//
//   ucmgen <ICU data package name> <converter name> <output .ucm>
//
// The package name is the one the build placed the data under; it must be
// the one this ICU looks in, so a mismatch is an error.
//
// FrameRoman comes from the character tables: each byte through the
// FrameRoman to windows-1252 table and windows-1252's Unicode mapping, the
// special characters below 0x20 as the characters they stand for. The
// double-byte sets are read from ICU's own converters for the same character
// sets, for every single byte and every lead and trail byte pair of the
// encoding record. A byte sequence whose character maps back to it round
// trips (|0); the others decode only (|3).
#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "util/chartables.h"
#include "util/mbstr.h"

namespace {

struct Mapping {
  std::string bytes;
  UChar32 codePoint;
  bool roundTrip;
};

struct Target {
  const char *name;
  EncodingId encoding;
  const char *icuSource;  // ICU's converter for the same character set
};

const Target kTargets[] = {
    {"zidoz-fm-roman-windows", EncodingFrameRoman, "windows-1252"},
    {"zidoz-fm-shift-jis", EncodingShiftJis, "Shift_JIS"},
    {"zidoz-fm-ksc-5601", EncodingKorean, "EUC-KR"},
    {"zidoz-fm-big5", EncodingBig5, "Big5"},
    {"zidoz-fm-gb2312", EncodingGb2312, "EUC-CN"},
};

// FrameRoman's special characters below 0x20 that stand for a character.
const UChar32 kSpecials[][2] = {{0x08, 0x0009}, {0x09, 0x000A}, {0x0A, 0x000D},
                                {0x10, 0x2007}, {0x11, 0x00A0}, {0x12, 0x2009},
                                {0x13, 0x2002}, {0x14, 0x2003}, {0x15, 0x2011}};

// The one code point that bytes decode to, or -1 (unassigned, illegal, or
// more than one character).
UChar32 Decode(UConverter *converter, const std::string &bytes) {
  UChar units[8];
  UErrorCode error = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(converter, units, 8, bytes.data(), (int32_t)bytes.size(), &error);
  if (U_FAILURE(error) || n < 1) return -1;
  UChar32 c;
  int32_t i = 0;
  U16_NEXT(units, i, n, c);
  return i == n ? c : -1;
}

std::string Encode(UConverter *converter, UChar32 c) {
  UChar units[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(units, n, c);
  char bytes[8];
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = ucnv_fromUChars(converter, bytes, 8, units, n, &error);
  return U_FAILURE(error) ? std::string() : std::string(bytes, (size_t)length);
}

UConverter *OpenStrict(const char *name) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter *converter = ucnv_open(name, &error);
  if (U_FAILURE(error)) {
    fprintf(stderr, "ucmgen: ICU has no converter %s: %s\n", name, u_errorName(error));
    return nullptr;
  }
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  return converter;
}

// Two bytes that give the same character cannot both round trip: the one
// that windows-1252 to FrameRoman gives back does, or else the lower one.
std::vector<Mapping> FrameRomanMappings(UConverter *ansi) {
  std::vector<Mapping> mappings = {{std::string(1, '\0'), 0, true}};
  for (const auto &special : kSpecials)
    mappings.push_back({std::string(1, (char)special[0]), special[1], true});
  for (int b = 0x20; b < 256; b++) {
    int a = FrameRomanToAnsi(b);
    UChar32 c = a ? Decode(ansi, std::string(1, (char)a)) : -1;
    if (c >= 0) mappings.push_back({std::string(1, (char)b), c, true});
  }
  for (Mapping &m : mappings) {
    int b = (unsigned char)m.bytes[0];
    for (const Mapping &other : mappings) {
      int o = (unsigned char)other.bytes[0];
      bool otherPreferred = AnsiToFrameRoman(FrameRomanToAnsi(b)) == o ||
                            (AnsiToFrameRoman(FrameRomanToAnsi(b)) != b && o < b);
      if (o != b && other.codePoint == m.codePoint && otherPreferred) m.roundTrip = false;
    }
  }
  return mappings;
}

std::vector<Mapping> DoubleByteMappings(UConverter *source, const EncodingRecord *record) {
  std::vector<std::string> sequences = {std::string(1, '\0')};
  for (int b = 1; b < 256; b++) {
    if (!record->lead[b]) sequences.push_back(std::string(1, (char)b));
    for (int t = 1; record->lead[b] && t < 256; t++)
      if (record->trail[t]) sequences.push_back(std::string{(char)b, (char)t});
  }
  std::vector<Mapping> mappings;
  for (const std::string &bytes : sequences) {
    UChar32 c = Decode(source, bytes);
    if (c >= 0) mappings.push_back({bytes, c, Encode(source, c) == bytes});
  }
  return mappings;
}

// ICU's state table: single bytes are characters, lead bytes go to state 1,
// where trail bytes end a character.
std::string StateLine(const uint8_t (&marks)[256], bool leadState) {
  std::string line;
  for (int b = 0; b < 256;) {
    int end = b;
    while (end + 1 < 256 && marks[end + 1] == marks[b]) end++;
    char range[24];
    if (leadState) snprintf(range, sizeof range, "%x-%x%s", b, end, marks[b] ? ":1" : "");
    else if (marks[b]) snprintf(range, sizeof range, "%x-%x", b, end);
    else range[0] = '\0';
    if (*range) line += (line.empty() ? "" : ", ") + std::string(range);
    b = end + 1;
  }
  return line;
}

bool Write(const char *path, const Target &target, const std::vector<Mapping> &mappings) {
  FILE *file = fopen(path, "w");
  if (!file) return false;
  bool doubleByte = target.encoding != EncodingFrameRoman;
  fprintf(file, "# Stand-in for the editor's converter of the same name, made by ucmgen.\n");
  fprintf(file, "<code_set_name> \"%s\"\n", target.name);
  fprintf(file, "<mb_cur_max> %d\n<mb_cur_min> 1\n", doubleByte ? 2 : 1);
  fprintf(file, "<uconv_class> \"%s\"\n<subchar> \\x3F\n", doubleByte ? "MBCS" : "SBCS");
  if (doubleByte) {
    const EncodingRecord *record = EncodingRecordOf(target.encoding);
    fprintf(file, "<icu:state> %s\n", StateLine(record->lead, true).c_str());
    fprintf(file, "<icu:state> %s\n", StateLine(record->trail, false).c_str());
  }
  fprintf(file, "CHARMAP\n");
  for (const Mapping &m : mappings) {
    fprintf(file, "<U%04X> ", (unsigned)m.codePoint);
    for (unsigned char b : m.bytes) fprintf(file, "\\x%02X", b);
    fprintf(file, " |%d\n", m.roundTrip ? 0 : 3);
  }
  fprintf(file, "END CHARMAP\n");
  return fclose(file) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: ucmgen <ICU data package name> <converter name> <output .ucm>\n");
    return 2;
  }
  if (strcmp(argv[1], U_ICUDATA_NAME) != 0) {
    fprintf(stderr, "ucmgen: this ICU reads package %s, not %s\n", U_ICUDATA_NAME, argv[1]);
    return 1;
  }
  for (const Target &target : kTargets) {
    if (strcmp(argv[2], target.name) != 0) continue;
    UConverter *source = OpenStrict(target.icuSource);
    if (!source) return 1;
    std::vector<Mapping> mappings =
        target.encoding == EncodingFrameRoman
            ? FrameRomanMappings(source)
            : DoubleByteMappings(source, EncodingRecordOf(target.encoding));
    ucnv_close(source);
    if (Write(argv[3], target, mappings)) return 0;
    fprintf(stderr, "ucmgen: cannot write %s\n", argv[3]);
    return 1;
  }
  fprintf(stderr, "ucmgen: no stand-in named %s\n", argv[2]);
  return 2;
}
