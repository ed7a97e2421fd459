// Text encodings: the process encoding, encoding names and aliases, the font
// tables, and conversions through ICU converters.
#include "util/encoding.h"

#include <cstring>

#include "util/chartables.h"
#include "util/icu.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

const char kUtf8[] = "UTF-8";
const char kUtf16[] = "UTF-16";
const char kLocale[] = "locale";  // ICU's default converter

}  // namespace

// ---- The process encoding ------------------------------------------------

static EncodingId processEncoding = EncodingFrameRoman;
static bool tablesReady;

// The encoding records are constant data; the flag records that the process
// has chosen its encoding once, which start-up asks before choosing.
EncodingId SetEncoding(const char *name) {
  tablesReady = true;
  for (EncodingId id = 0; id < EncodingCount; id++) {
    if (StrEqualNoCase(name, EncodingRecordOf(id)->name)) {
      processEncoding = id;
      break;
    }
  }
  return processEncoding;
}

int EncodingTablesReady(void) { return tablesReady; }

EncodingId ProcessEncodingId(void) { return processEncoding; }

// ---- Names ---------------------------------------------------------------

static const char *const kConverterNames[EncodingCount] = {
    "zidoz-fm-roman-windows", "zidoz-fm-shift-jis", "zidoz-fm-ksc-5601",
    "zidoz-fm-big5",          "zidoz-fm-gb2312",    kUtf8};

static const char *const kCodeConverterNames[] = {
    "zidoz-fm-roman-windows", "ISO-8859-1", "US-ASCII", "windows-1252", "macintosh",
    "JIS7", "zidoz-fm-shift-jis", "EUC-JP", "zidoz-fm-big5", "EUC-CN", "zidoz-fm-gb2312",
    "HZ", "zidoz-fm-ksc-5601", nullptr, nullptr, nullptr, kUtf8, kUtf16};

static const EncodingCode kIdToCode[EncodingCount] = {0, 6, 12, 8, 10, 16};

struct AliasRow {
  EncodingCode code;
  const char *alias;
  int flags;
};

static const AliasRow kEncodingAliasTable[] = {
    {1, "ISO-8859-1", 0},  {2, "US-ASCII", 0}, {3, "windows-1252", 0}, {3, "ANSI", 0},
    {4, "macintosh", 0},   {4, "MacASCII", 0}, {5, "JIS7", 0},         {6, "Shift_JIS", 0},
    {7, "JIS8_EUC", 0},    {7, "EUC-JP", AliasPreferred},              {8, "Big5", 0},
    {9, "CNS_EUC", 0},     {9, "EUC-TW", AliasPreferred},              {9, "EUC-CNS", 0},
    {10, "GB8_EUC", 0},    {10, "EUC-CN", AliasPreferred},             {10, "GB", 0},
    {11, "HZ", 0},         {12, "KSC8_EUC", 0}, {12, "EUC-KR", AliasPreferred},
    {16, "UTF-8", 0},      {17, "UTF-16", 0}};

static bool ValidId(EncodingId id) { return id >= 0 && id < EncodingCount; }

const char *EncodingRecordName(EncodingId id) {
  return ValidId(id) ? EncodingRecordOf(id)->name : nullptr;
}

EncodingId EncodingIdOfName(const char *name) {
  for (EncodingId id = 0; id < EncodingCount; id++)
    if (StrEqualNoCase(name, EncodingRecordOf(id)->name)) return id;
  return 0;
}

const char *ConverterNameOf(EncodingId id) { return ValidId(id) ? kConverterNames[id] : nullptr; }

const char *FmNameToConverterName(const char *name) {
  if (StrEqual(name, kUtf16)) return kUtf16;
  for (EncodingId id = 0; name && id < EncodingCount; id++)
    if (StrEqual(name, EncodingRecordOf(id)->name)) return kConverterNames[id];
  return nullptr;
}

const char *ConverterNameToFmName(const char *name) {
  if (StrEqual(name, kUtf16)) return kUtf16;
  for (EncodingId id = 0; name && id < EncodingCount; id++)
    if (StrEqual(name, kConverterNames[id])) return EncodingRecordOf(id)->name;
  return nullptr;
}

const char *ConverterNameOfCode(EncodingCode code) {
  return code >= 0 && code <= CodeUtf16 ? kCodeConverterNames[code] : nullptr;
}

EncodingCode EncodingIdToCode(EncodingId id) {
  if (ValidId(id)) return kIdToCode[id];
  return processEncoding == EncodingUtf8 ? CodeUtf8 : CodeFrameRoman;
}

EncodingId CodeToEncodingId(EncodingCode code) {
  for (EncodingId id = 0; id < EncodingCount; id++)
    if (kIdToCode[id] == code) return id;
  return processEncoding == EncodingUtf8 ? EncodingUtf8 : EncodingFrameRoman;
}

const char *AliasNameOfWithFlags(EncodingCode code, int mask) {
  for (const AliasRow &row : kEncodingAliasTable)
    if (row.code == code && (mask == 0 || (row.flags & mask))) return row.alias;
  return "";
}

const char *AliasNameOf(EncodingCode code) { return AliasNameOfWithFlags(code, 0); }

const char *PreferredAliasOf(EncodingCode code) {
  const char *preferred = AliasNameOfWithFlags(code, AliasPreferred);
  return *preferred ? preferred : AliasNameOf(code);
}

// Skips every byte that is neither a letter nor a digit.
static const unsigned char *SkipToLetterOrDigit(const unsigned char *p) {
  while (*p && !(CharClassTable[*p] & (ClassLetter | ClassDigit))) p++;
  return p;
}

int AliasNameCompare(const char *a, const char *b) {
  const unsigned char *x = SkipToLetterOrDigit((const unsigned char *)StrOrEmpty(a));
  const unsigned char *y = SkipToLetterOrDigit((const unsigned char *)StrOrEmpty(b));
  while (*x && UpperCaseTable[*x] == UpperCaseTable[*y]) {
    x = SkipToLetterOrDigit(x + 1);
    y = SkipToLetterOrDigit(y + 1);
  }
  return UpperCaseTable[*x] - UpperCaseTable[*y];
}

EncodingCode AliasCodeOfName(const char *name) {
  for (const AliasRow &row : kEncodingAliasTable)
    if (AliasNameCompare(name, row.alias) == 0) return row.code;
  return 0;
}

EncodingCode EncodingCodeOfName(const char *name) {
  static const struct {
    const char *name;
    EncodingCode code;
  } kNames[] = {{"ISO-8859-1", 1}, {"ASCII", 2},   {"ANSI", 3},    {"windows-1252", 3},
                {"MacASCII", 4},   {"macintosh", 4}, {"ShiftJIS", 6}, {"Shift_JIS", 6},
                {"Big5", 8},       {"GB", 10},      {"EUC-CN", 10}, {"KSC8", 12},
                {"EUC-KR", 12},    {kUtf8, 16},     {kUtf16, 17}};
  if (!name || !*name) return -1;
  for (const auto &entry : kNames)
    if (StrEqualNoCase(name, entry.name)) return entry.code;
  return CodeUtf8;
}

// ---- Font tables ---------------------------------------------------------

namespace {

struct FontTable {
  WCHAR v[256];
};

const uint16_t kNone = 0xFFFF;

// Bytes below 0x20 are the same in every font: the specials that have a
// character, nothing for the others.
constexpr FontTable FontWithControls() {
  FontTable t{};
  for (int c = 0; c < 256; c++) t.v[c] = (WCHAR)kNone;
  const uint16_t controls[][2] = {{0x08, 0x0009}, {0x09, 0x000A}, {0x0A, 0x000D},
                                  {0x0B, 0x000D}, {0x10, 0x2007}, {0x11, 0x00A0},
                                  {0x12, 0x2009}, {0x13, 0x2002}, {0x14, 0x2003},
                                  {0x15, 0x2011}};
  for (const auto &control : controls) t.v[control[0]] = (WCHAR)control[1];
  return t;
}

// A font whose bytes 20-FF are listed in order.
constexpr FontTable FontFromList(const uint16_t (&upper)[224]) {
  FontTable t = FontWithControls();
  for (int c = 0x20; c < 256; c++) t.v[c] = (WCHAR)upper[c - 0x20];
  return t;
}

// The classic PostScript Symbol font, by its public Unicode mapping (the
// extension pieces of brackets, integrals and arrows in the corporate
// private-use area U+F8E5-U+F8FE, as that mapping gives them).
constexpr uint16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x2206, 0x0395, 0x03A6, 0x0393,  // 40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x2126,  // 50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x00B5, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, kNone,
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,   // 80
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,   // 90
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // A0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // B0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF8E6, 0xF8E7, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // C0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0xF6DA, 0xF6D9, 0xF6DB, 0x220F, 0x221A, 0x22C5,  // D0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0xF8E8, 0xF8E9, 0xF8EA, 0x2211, 0xF8EB, 0xF8EC,  // E0
    0xF8ED, 0xF8EE, 0xF8EF, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3, 0xF8F4,
    kNone,  0x232A, 0x222B, 0x2320, 0xF8F5, 0x2321, 0xF8F6, 0xF8F7,  // F0
    0xF8F8, 0xF8F9, 0xF8FA, 0xF8FB, 0xF8FC, 0xF8FD, 0xF8FE, kNone};

// The classic PostScript ZapfDingbats font, by its public Unicode mapping
// (the bracket ornaments 80-8D in the corporate private-use area).
constexpr uint16_t kDingbat[224] = {
    0x0020, 0x2701, 0x2702, 0x2703, 0x2704, 0x260E, 0x2706, 0x2707,  // 20
    0x2708, 0x2709, 0x261B, 0x261E, 0x270C, 0x270D, 0x270E, 0x270F,
    0x2710, 0x2711, 0x2712, 0x2713, 0x2714, 0x2715, 0x2716, 0x2717,  // 30
    0x2718, 0x2719, 0x271A, 0x271B, 0x271C, 0x271D, 0x271E, 0x271F,
    0x2720, 0x2721, 0x2722, 0x2723, 0x2724, 0x2725, 0x2726, 0x2727,  // 40
    0x2605, 0x2729, 0x272A, 0x272B, 0x272C, 0x272D, 0x272E, 0x272F,
    0x2730, 0x2731, 0x2732, 0x2733, 0x2734, 0x2735, 0x2736, 0x2737,  // 50
    0x2738, 0x2739, 0x273A, 0x273B, 0x273C, 0x273D, 0x273E, 0x273F,
    0x2740, 0x2741, 0x2742, 0x2743, 0x2744, 0x2745, 0x2746, 0x2747,  // 60
    0x2748, 0x2749, 0x274A, 0x274B, 0x25CF, 0x274D, 0x25A0, 0x274F,
    0x2750, 0x2751, 0x2752, 0x25B2, 0x25BC, 0x25C6, 0x2756, 0x25D7,  // 70
    0x2758, 0x2759, 0x275A, 0x275B, 0x275C, 0x275D, 0x275E, kNone,
    0xF8D7, 0xF8D8, 0xF8D9, 0xF8DA, 0xF8DB, 0xF8DC, 0xF8DD, 0xF8DE,  // 80
    0xF8DF, 0xF8E0, 0xF8E1, 0xF8E2, 0xF8E3, 0xF8E4, kNone,  kNone,
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,   // 90
    kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,  kNone,
    kNone,  0x2761, 0x2762, 0x2763, 0x2764, 0x2765, 0x2766, 0x2767,  // A0
    0x2663, 0x2666, 0x2665, 0x2660, 0x2460, 0x2461, 0x2462, 0x2463,
    0x2464, 0x2465, 0x2466, 0x2467, 0x2468, 0x2469, 0x2776, 0x2777,  // B0
    0x2778, 0x2779, 0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F,
    0x2780, 0x2781, 0x2782, 0x2783, 0x2784, 0x2785, 0x2786, 0x2787,  // C0
    0x2788, 0x2789, 0x278A, 0x278B, 0x278C, 0x278D, 0x278E, 0x278F,
    0x2790, 0x2791, 0x2792, 0x2793, 0x2794, 0x2192, 0x2194, 0x2195,  // D0
    0x2798, 0x2799, 0x279A, 0x279B, 0x279C, 0x279D, 0x279E, 0x279F,
    0x27A0, 0x27A1, 0x27A2, 0x27A3, 0x27A4, 0x27A5, 0x27A6, 0x27A7,  // E0
    0x27A8, 0x27A9, 0x27AA, 0x27AB, 0x27AC, 0x27AD, 0x27AE, 0x27AF,
    kNone,  0x27B1, 0x27B2, 0x27B3, 0x27B4, 0x27B5, 0x27B6, 0x27B7,  // F0
    0x27B8, 0x27B9, 0x27BA, 0x27BB, 0x27BC, 0x27BD, 0x27BE, kNone};

// The private-use font fills U+F020-U+F0FF in byte order: a byte maps to
// U+F000 plus the byte plus its block's shift; the bytes between blocks
// (5C-5F, F8-FD, FF) have no character.
struct PrivateUseBlock {
  int first, last, shift;
};

constexpr PrivateUseBlock kPrivateUseBlocks[] = {
    {0x20, 0x5B, 0}, {0x60, 0x7F, -4}, {0x80, 0x9F, 1}, {0xA0, 0xF7, 7}, {0xFE, 0xFE, 1}};

constexpr FontTable BuildPrivateUse() {
  FontTable t = FontWithControls();
  for (const PrivateUseBlock &block : kPrivateUseBlocks)
    for (int c = block.first; c <= block.last; c++) t.v[c] = (WCHAR)(0xF000 + c + block.shift);
  return t;
}

constexpr FontTable kSymbolFont = FontFromList(kSymbol);
constexpr FontTable kDingbatFont = FontFromList(kDingbat);
constexpr FontTable kPrivateUseFont = BuildPrivateUse();

}  // namespace

const WCHAR (&SymbolFontTable)[256] = kSymbolFont.v;
const WCHAR (&DingbatFontTable)[256] = kDingbatFont.v;
const WCHAR (&PrivateUseFontTable)[256] = kPrivateUseFont.v;

// ---- Converting ----------------------------------------------------------

namespace {

// The growing result of a conversion; allocation failure is fatal.
struct Output {
  char *data;
  uint32_t length, capacity;
};

void Reserve(Output *out, uint64_t more) {
  uint64_t needed = (uint64_t)out->length + more + 2;  // room for the closing zero unit
  if (needed <= out->capacity) return;
  uint64_t grown = 2 * (uint64_t)out->capacity;
  if (grown > needed && grown <= UINT32_MAX) needed = grown;
  if (needed > UINT32_MAX) FatalError();  // beyond any allocation size
  out->data = static_cast<char *>(MemRealloc(out->data, (uint32_t)needed, MemFatalFlag));
  out->capacity = (uint32_t)needed;
}

void Append(Output *out, const void *bytes, uint32_t n) {
  Reserve(out, n);
  memcpy(out->data + out->length, bytes, n);
  out->length += n;
}

// Ends the output with two zero bytes and hands it over.
char *Finish(Output *out) {
  Reserve(out, 0);
  out->data[out->length] = out->data[out->length + 1] = '\0';
  return out->data;
}

char *NewText(const void *bytes, uint32_t n) {
  Output out = {nullptr, 0, 0};
  Append(&out, bytes, n);
  return Finish(&out);
}

// A copy of the source: its units up to the zero unit for UTF-16, else its
// bytes.
char *CopySource(const char *source, bool utf16) {
  if (!utf16) return StrDuplicate(source);
  uint32_t bytes = 2 * Utf16Length(reinterpret_cast<const WCHAR *>(source));
  return static_cast<char *>(MemDuplicate(source, bytes + 2, 0));
}

// The converters of one ConvertText call, opened once and used for every
// run. ICU resets a converter at the start of each whole-string conversion,
// so runs do not share state.
struct Conversion {
  bool fromUtf16;                // the runs are UTF-16 units
  bool failed;                   // a converter could not be set up: runs yield nothing
  IcuConverter *decoder, *encoder;
  IcuUnit *units;                // work buffer of a decoded run
  uint32_t unitCapacity;
  Output *unitSink;              // where runs go as UTF-16, when they are not encoded one by one
  Output out;                    // the result
  Output whole;                  // the text in UTF-16, when it is encoded in one piece
};

IcuConverter *OpenConverter(const char *name, IcuError *error) {
  return IcuConverterOpen(StrEqual(name, kLocale) ? nullptr : name, error);
}

void OpenConversion(Conversion *c, const char *from, const char *to, bool toUtf16, bool escape) {
  IcuError error = IcuZeroError;
  if (!c->fromUtf16) {
    c->decoder = OpenConverter(from, &error);
    if (c->decoder && !IcuFailure(error)) {
      IcuConverterSetFallback(c->decoder, true);
      if (escape) IcuConverterSetEscapeCallback(c->decoder, &error);
    }
  }
  if (!toUtf16 && !IcuFailure(error)) c->encoder = OpenConverter(to, &error);
  c->failed = IcuFailure(error);
}

void CloseConversion(Conversion *c) {
  if (c->decoder) IcuConverterClose(c->decoder);
  if (c->encoder) IcuConverterClose(c->encoder);
  MemFree(c->units);
  MemFree(c->whole.data);
}

void ReserveUnits(Conversion *c, uint64_t units) {
  if (units <= c->unitCapacity) return;
  if (units > UINT32_MAX / 2) FatalError();  // beyond any allocation size
  c->units = static_cast<IcuUnit *>(MemRealloc(c->units, (uint32_t)(2 * units), MemFatalFlag));
  c->unitCapacity = (uint32_t)units;
}

// Decodes a run into the work buffer; -1 on an ICU error. Escapes can make
// the text longer than the first guess, so an overflow is retried once at
// the size ICU asks for.
int32_t DecodeRun(Conversion *c, const char *run, uint32_t length) {
  ReserveUnits(c, 2 * (uint64_t)length + 1);
  for (int attempt = 0; attempt < 2; attempt++) {
    IcuError error = IcuZeroError;
    int32_t n = IcuConverterToUnits(c->decoder, c->units, (int32_t)c->unitCapacity, run,
                                    (int32_t)length, &error);
    if (!IcuFailure(error)) return n;
    if (error != IcuBufferOverflowError) break;
    ReserveUnits(c, (uint64_t)n + 1);
  }
  return -1;
}

// Encodes UTF-16 onto the output; an ICU error appends nothing.
void EncodeRun(Conversion *c, const IcuUnit *units, uint32_t length) {
  Reserve(&c->out, 4 * (uint64_t)length + 4);
  for (int attempt = 0; attempt < 2; attempt++) {
    IcuError error = IcuZeroError;
    uint32_t room = c->out.capacity - c->out.length - 2;
    int32_t n = IcuConverterFromUnits(c->encoder, c->out.data + c->out.length, (int32_t)room,
                                      units, (int32_t)length, &error);
    if (!IcuFailure(error)) {
      c->out.length += (uint32_t)n;
      return;
    }
    if (error != IcuBufferOverflowError) return;
    Reserve(&c->out, (uint64_t)n);
  }
}

// Converts one run (bytes, or units) and appends the result.
void ConvertRun(Conversion *c, const char *run, uint32_t length) {
  if (c->failed || length == 0) return;
  const IcuUnit *units = reinterpret_cast<const IcuUnit *>(run);
  if (!c->fromUtf16) {
    int32_t decoded = DecodeRun(c, run, length);
    if (decoded < 0) return;
    units = c->units, length = (uint32_t)decoded;
  }
  if (c->unitSink) Append(c->unitSink, units, 2 * length);
  else EncodeRun(c, units, length);
}

// Appends one control character unchanged, as a byte or as a unit.
void AppendControl(Conversion *c, unsigned value) {
  if (c->unitSink) {
    const IcuUnit unit = (IcuUnit)value;
    Append(c->unitSink, &unit, 2);
  } else {
    const char byte = (char)value;
    Append(&c->out, &byte, 1);
  }
}

// Cuts the text into runs at every character below 0x20, which bypasses
// the converters. Such a byte is never part of a longer character: the trail
// bytes of the double-byte sets start at 0x40, and a UTF-8 source has been
// found valid. So walking whole characters finds the same runs as looking at
// every byte (or unit), which is what this does.
void ConvertRuns(Conversion *c, const char *text, uint32_t n) {
  if (c->fromUtf16) {
    const IcuUnit *units = reinterpret_cast<const IcuUnit *>(text);
    for (uint32_t i = 0, start = 0;; start = ++i) {
      while (i < n && (uint16_t)units[i] >= 0x20) i++;
      ConvertRun(c, reinterpret_cast<const char *>(units + start), i - start);
      if (i == n) return;
      AppendControl(c, (uint16_t)units[i]);
    }
  }
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
  for (uint32_t i = 0, start = 0;; start = ++i) {
    while (i < n && bytes[i] >= 0x20) i++;
    ConvertRun(c, text + start, i - start);
    if (i == n) return;
    AppendControl(c, bytes[i]);
  }
}

// UTF-8 on either side is converted in one piece, through UTF-16: valid UTF-8
// holds characters below 0x20 only as themselves, and the UTF-8 converter
// maps them to themselves, so this gives the text that converting it run by
// run gives, for a fraction of the calls into ICU.
void Convert(Conversion *c, const char *source, uint32_t n, bool fromUtf8, bool toUtf8,
             bool keepControls) {
  if (c->failed) fromUtf8 = toUtf8 = false;  // runs are dropped; controls stay
  int32_t decoded = fromUtf8 ? DecodeRun(c, source, n) : -1;
  if (decoded >= 0) {  // on an ICU error the runs are decoded one by one after all
    source = reinterpret_cast<const char *>(c->units);
    n = (uint32_t)decoded;
    c->fromUtf16 = true;
  }
  if (toUtf8) c->unitSink = &c->whole;
  if (keepControls) ConvertRun(c, source, n);
  else ConvertRuns(c, source, n);
  if (toUtf8 && c->whole.length)
    EncodeRun(c, reinterpret_cast<const IcuUnit *>(c->whole.data), c->whole.length / 2);
}

char *Questions(bool utf16) {
  static const IcuUnit kUnits[] = {'?', '?', '?'};
  return utf16 ? NewText(kUnits, sizeof kUnits) : NewText("???", 3);
}

}  // namespace

char *ConvertText(const char *source, const char *from, const char *to, int keepControls,
                  int escape) {
  if (!source) return nullptr;
  bool fromUtf16 = StrEqual(from, kUtf16), toUtf16 = StrEqual(to, kUtf16);
  if (!from || !*from || !to || !*to) return CopySource(source, fromUtf16);
  uint32_t n = fromUtf16 ? Utf16Length(reinterpret_cast<const WCHAR *>(source)) : StrLength(source);
  if (n == 0) return NewText("", 0);
  if (StrEqual(from, kUtf8) && !Utf8IsValid(source)) return Questions(toUtf16);
  if (StrEqual(from, to)) return CopySource(source, fromUtf16);
  if (StrEqual(from, kLocale) || StrEqual(to, kLocale)) keepControls = 1;

  Conversion c = {};
  c.fromUtf16 = fromUtf16;
  c.unitSink = toUtf16 ? &c.out : nullptr;
  Reserve(&c.out, 4 * (uint64_t)n + 4);
  OpenConversion(&c, from, to, toUtf16, escape != 0);
  Convert(&c, source, n, StrEqual(from, kUtf8), StrEqual(to, kUtf8), keepControls != 0);
  CloseConversion(&c);
  return Finish(&c.out);
}

static const WCHAR *FontTableOf(EncodingCode code) {
  if (code == CodeSymbolFont) return SymbolFontTable;
  if (code == CodeDingbatFont) return DingbatFontTable;
  return PrivateUseFontTable;
}

// UTF-16 of text in a font: bytes (or the characters of UTF-8 text) through
// the font's table. Characters above U+00FF, which only UTF-8 text can hold,
// have no entry and are kept as the characters they are.
static WCHAR *FontToUtf16(const char *source, EncodingCode code, bool keepControls,
                          bool utf8Source) {
  const WCHAR *table = FontTableOf(code);
  // A step takes at least one byte and gives at most two units, and
  // CodePointToUtf16 clears two units wherever it writes.
  uint64_t bytes = 2 * (2 * (uint64_t)StrLength(source) + 1);
  if (bytes > UINT32_MAX) FatalError();  // beyond any allocation size
  WCHAR *units = static_cast<WCHAR *>(MemAlloc((uint32_t)bytes, MemFatalFlag));
  uint32_t count = 0;
  for (const char *p = source; *p;) {
    uint32_t step = utf8Source ? MbCharLength(p, EncodingUtf8) : 1;
    int32_t codePoint = utf8Source ? Utf8Decode(p) : (unsigned char)*p;
    p += step;
    if (codePoint < 0x20 && !keepControls) {
      units[count++] = (WCHAR)codePoint;
    } else if (codePoint <= 0xFF) {
      if ((uint16_t)table[codePoint] != kNone) units[count++] = table[codePoint];
    } else {
      count += (uint32_t)CodePointToUtf16(codePoint, units + count);
    }
  }
  units[count] = 0;
  return units;
}

char *ConvertByCode(const char *source, EncodingCode fromCode, EncodingCode toCode,
                    int keepControls, int utf8Source) {
  if (!source) return nullptr;
  if (fromCode == toCode) return CopySource(source, fromCode == CodeUtf16);
  if (toCode >= CodeSymbolFont && toCode <= CodePrivateUseFont) return nullptr;
  if (fromCode > CodeUtf16) AssertFailed();
  const char *to = ConverterNameOfCode(toCode);
  if (fromCode < CodeSymbolFont || fromCode > CodePrivateUseFont)
    return ConvertText(source, ConverterNameOfCode(fromCode), to, keepControls, 0);
  WCHAR *units = FontToUtf16(source, fromCode, keepControls != 0, utf8Source != 0);
  char *result = ConvertText(reinterpret_cast<char *>(units), kUtf16, to, keepControls, 0);
  MemFree(units);
  return result;
}

static char *ConvertFmNames(const char *source, const char *fromName, const char *toName,
                            int keepControls) {
  const char *from = FmNameToConverterName(fromName), *to = FmNameToConverterName(toName);
  if (!from || !to) return source ? CopySource(source, StrEqual(fromName, kUtf16)) : nullptr;
  return ConvertText(source, from, to, keepControls, 0);
}

char *ConvertFmEncoding(const char *source, const char *fromName, const char *toName) {
  return ConvertFmNames(source, fromName, toName, 0);
}

char *ConvertFmEncodingKeepControls(const char *source, const char *fromName,
                                    const char *toName) {
  return ConvertFmNames(source, fromName, toName, 1);
}

char *Utf8ToEncoding(const char *source, EncodingId id) {
  return ConvertText(source, kUtf8, ConverterNameOf(id), 0, 0);
}

char *EncodingToUtf8(const char *source, EncodingId id) {
  return ConvertText(source, ConverterNameOf(id), kUtf8, 0, 0);
}

char *Utf8ToProcessEncoding(const char *source) { return Utf8ToEncoding(source, processEncoding); }

char *ProcessEncodingToUtf8(const char *source) { return EncodingToUtf8(source, processEncoding); }

char *LocaleToUtf8(const char *source) { return ConvertText(source, kLocale, kUtf8, 1, 1); }

char *Utf8ToLocale(const char *source) {
  char *result = ConvertText(source, kUtf8, kLocale, 1, 0);
  UnescapeHexBytes(result);
  return result;
}

// ---- Bytes ---------------------------------------------------------------

int HexDigitValueOf(int ch, int *out) {
  int value = -1;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  else if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  else if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  if (out) *out = value < 0 ? 0 : value;
  return value >= 0;
}

void UnescapeHexBytes(char *s) {
  if (!s) return;
  char *out = s;
  for (const char *p = s; *p;) {
    int high, low;
    if (p[0] == '%' && (p[1] == 'X' || p[1] == 'x') && HexDigitValueOf(p[2], &high) &&
        HexDigitValueOf(p[3], &low)) {
      *out++ = (char)(high * 16 + low);
      p += 4;
    } else {
      *out++ = *p++;
    }
  }
  *out = '\0';
}

void CopyToAnsi(char *destination, const char *source, int length) {
  if (!destination || !source) return;
  if (length == -1) length = (int)StrLength(source) + 1;
  if (length <= 0) return;
  if (processEncoding != EncodingFrameRoman) {
    memmove(destination, source, (size_t)length);
    return;
  }
  for (int i = 0; i < length; i++) destination[i] = (char)FrameRomanToAnsi(source[i]);
}
