/*
 * Tests the encoding layer: setting the process encoding by name, mapping between host names,
 * converter names, numeric codes and aliases, the three font tables, ConvertText and
 * ConvertByCode, hex escapes, and console output. Conversions run through ICU converters loaded
 * from built data in SetUp. TearDown sets FrameRoman back, because several tests switch the
 * process to UTF-8 and others expect FrameRoman bytes. Every converted result is allocated and is
 * released through Take or TakeUnits with MemFree.
 */
#include "util/encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "icu_setup.h"
#include "util/chartables.h"
#include "util/console.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// Conversions run through the generated stand-ins of the editor's
// converters; every test leaves the process encoding at FrameRoman.
class Encoding : public ::testing::Test {
 protected:
  void SetUp() override { UseBuiltIcuData(); }
  // Without this reset, a test that left UTF-8 in force would change what the FrameRoman-based
  // tests convert.
  void TearDown() override { SetEncoding("FrameRoman"); }
};

// A conversion result as bytes, freed.
std::string Take(char *s) {
  // A null result becomes the text "(null)", so a failed conversion shows up as a mismatch instead
  // of building a string from a null pointer.
  if (!s) return "(null)";
  std::string bytes(s);
  MemFree(s);
  return bytes;
}

// A UTF-16 result as units, freed.
std::u16string TakeUnits(char *s) {
  // Reads units up to the first zero unit. This relies on UTF-16 results ending with a two-byte
  // terminator, which TrivialCases checks.
  if (!s) return u"(null)";
  const WCHAR *units = reinterpret_cast<const WCHAR *>(s);
  std::u16string text(units, units + Utf16Length(units));
  MemFree(s);
  return text;
}

// Lets a UTF-16 literal be passed to converters that take bytes, with "UTF-16" as the source name.
const char *AsBytes(const char16_t *units) { return reinterpret_cast<const char *>(units); }

// ---- The process encoding and names ---------------------------------------

TEST_F(Encoding, SetEncodingComparesNamesWithoutCase) {
  EXPECT_EQ(SetEncoding("FrameRoman"), EncodingFrameRoman);
  EXPECT_EQ(EncodingTablesReady(), 1);
  EXPECT_EQ(SetEncoding("utf-8"), EncodingUtf8);
  EXPECT_EQ(ProcessEncodingId(), EncodingUtf8);
  // SetEncoding returns the id in force, so an unknown, null or empty name shows as the UTF-8 id
  // set just before.
  EXPECT_EQ(SetEncoding("Latin1"), EncodingUtf8);  // unknown: unchanged
  EXPECT_EQ(SetEncoding(nullptr), EncodingUtf8);
  EXPECT_EQ(SetEncoding(""), EncodingUtf8);
  EXPECT_EQ(SetEncoding("jisx0208.shiftjis"), EncodingShiftJis);
}

TEST_F(Encoding, HostAndConverterNames) {
  const char *hostNames[] = {"FrameRoman", "JISX0208.ShiftJIS", "KSC5601-1992",
                             "BIG5",       "GB2312-80.EUC",     "UTF-8"};
  const char *converters[] = {"zidoz-fm-roman-windows", "zidoz-fm-shift-jis", "zidoz-fm-ksc-5601",
                              "zidoz-fm-big5",          "zidoz-fm-gb2312",    "UTF-8"};
  // The id indexes both arrays in the same order. Id 6 is past the end and gives null.
  for (EncodingId id = 0; id < EncodingCount; id++) {
    EXPECT_STREQ(EncodingRecordName(id), hostNames[id]);
    EXPECT_STREQ(ConverterNameOf(id), converters[id]);
    EXPECT_EQ(EncodingIdOfName(hostNames[id]), id);
    EXPECT_STREQ(FmNameToConverterName(hostNames[id]), converters[id]);
    EXPECT_STREQ(ConverterNameToFmName(converters[id]), hostNames[id]);
  }
  EXPECT_EQ(EncodingRecordName(6), nullptr);
  EXPECT_EQ(ConverterNameOf(-1), nullptr);
  EXPECT_EQ(EncodingIdOfName("big5"), EncodingBig5);
  // An unknown name gives 0, the same as FrameRoman's id.
  EXPECT_EQ(EncodingIdOfName("Latin1"), 0);
  EXPECT_STREQ(FmNameToConverterName("UTF-16"), "UTF-16");
  EXPECT_STREQ(ConverterNameToFmName("UTF-16"), "UTF-16");
  // The mapping is case-sensitive. UTF-16, which is not in the table, comes back unchanged, but a
  // wrongly cased host name gives null.
  EXPECT_EQ(FmNameToConverterName("frameroman"), nullptr);  // exact names only
  EXPECT_EQ(FmNameToConverterName(nullptr), nullptr);
  EXPECT_EQ(ConverterNameToFmName("windows-1252"), nullptr);
}

TEST_F(Encoding, CodesAndTheirConverters) {
  EXPECT_STREQ(ConverterNameOfCode(0), "zidoz-fm-roman-windows");
  EXPECT_STREQ(ConverterNameOfCode(5), "JIS7");
  EXPECT_STREQ(ConverterNameOfCode(11), "HZ");
  EXPECT_STREQ(ConverterNameOfCode(17), "UTF-16");
  // Codes 13 to 15 are the font tables, which ByCodeThroughTheFontTables converts without a
  // converter name. 18, -1 and 1000 are out of the table.
  for (EncodingCode none : {13, 14, 15, 18, -1, 1000}) EXPECT_EQ(ConverterNameOfCode(none), nullptr);

  // These are the codes of ids 0 to 5 in order, for example ShiftJIS to 6 and UTF-8 to 16. Each
  // one maps back to its id.
  const EncodingCode codes[] = {0, 6, 12, 8, 10, 16};
  for (EncodingId id = 0; id < EncodingCount; id++) {
    EXPECT_EQ(EncodingIdToCode(id), codes[id]);
    EXPECT_EQ(CodeToEncodingId(codes[id]), id);
  }
  // Id 9 and code 3 follow the process encoding. Under FrameRoman both give 0; under UTF-8 they
  // give 16 and id 5.
  EXPECT_EQ(EncodingIdToCode(9), 0);  // the process's own choice
  EXPECT_EQ(CodeToEncodingId(3), 0);
  SetEncoding("UTF-8");
  EXPECT_EQ(EncodingIdToCode(9), 16);
  EXPECT_EQ(CodeToEncodingId(3), 5);
}

TEST_F(Encoding, Aliases) {
  EXPECT_STREQ(AliasNameOf(7), "JIS8_EUC");
  EXPECT_STREQ(PreferredAliasOf(7), "EUC-JP");
  EXPECT_STREQ(PreferredAliasOf(8), "Big5");  // no preferred row: the first
  EXPECT_STREQ(AliasNameOfWithFlags(9, AliasPreferred), "EUC-TW");
  EXPECT_STREQ(AliasNameOfWithFlags(9, 0), "CNS_EUC");
  EXPECT_STREQ(AliasNameOfWithFlags(8, AliasPreferred), "");
  EXPECT_STREQ(AliasNameOf(0), "");
  EXPECT_STREQ(AliasNameOf(13), "");
  // Alias lookup ignores case, spaces and hyphens, so all four spellings give 16.
  for (const char *name : {"utf8", "UTF 8", "utf-8", "UTF-8"}) EXPECT_EQ(AliasCodeOfName(name), 16) << name;
  EXPECT_EQ(AliasCodeOfName("ansi"), 3);
  EXPECT_EQ(AliasCodeOfName("shift jis"), 6);
  EXPECT_EQ(AliasCodeOfName("EUC_KR"), 12);
  EXPECT_EQ(AliasCodeOfName("nonsense"), 0);
  EXPECT_EQ(AliasCodeOfName(nullptr), 0);
  // AliasNameCompare also skips hyphens and case: "--gb--" equals "GB", and "UTF-8" sorts after
  // its prefix "utf".
  EXPECT_EQ(AliasNameCompare("--gb--", "GB"), 0);
  EXPECT_LT(AliasNameCompare("big5", "GB"), 0);
  EXPECT_LT(AliasNameCompare("utf-16", "UTF 8"), 0);  // '1' before '8'
  EXPECT_GT(AliasNameCompare("UTF-8", "utf"), 0);
}

TEST_F(Encoding, CodeOfName) {
  struct Case {
    const char *name;
    EncodingCode code;
  } cases[] = {{"ISO-8859-1", 1}, {"ascii", 2},    {"ANSI", 3},   {"Windows-1252", 3},
               {"macascii", 4},   {"Macintosh", 4}, {"ShiftJIS", 6}, {"shift_jis", 6},
               {"BIG5", 8},       {"gb", 10},       {"EUC-CN", 10}, {"ksc8", 12},
               {"EUC-KR", 12},    {"utf-8", 16},    {"UTF-16", 17}, {"EBCDIC", 16},
               {"", -1},          {nullptr, -1}};
  // The name is copied only so it can be printed on failure. Take turns the null case into
  // "(null)".
  for (const Case &c : cases) EXPECT_EQ(EncodingCodeOfName(c.name), c.code) << Take(StrDuplicate(c.name));
}

// ---- Font tables ------------------------------------------------------------

TEST_F(Encoding, FontTablesHoldTheirRows) {
  struct Row {
    const WCHAR *table;
    int byte;
    uint16_t unit;
  } rows[] = {{SymbolFontTable, 0x22, 0x2200},     {SymbolFontTable, 0x41, 0x0391},
              {SymbolFontTable, 0x61, 0x03B1},     {SymbolFontTable, 0x60, 0xF8E5},
              {SymbolFontTable, 0xA0, 0x20AC},     {SymbolFontTable, 0xA7, 0x2663},
              {DingbatFontTable, 0x21, 0x2701},    {DingbatFontTable, 0x25, 0x260E},
              {DingbatFontTable, 0x48, 0x2605},    {DingbatFontTable, 0x6C, 0x25CF},
              {DingbatFontTable, 0x80, 0xF8D7},    {DingbatFontTable, 0x8D, 0xF8E4},
              {DingbatFontTable, 0xA8, 0x2663},    {DingbatFontTable, 0xAC, 0x2460},
              {PrivateUseFontTable, 0x20, 0xF020}, {PrivateUseFontTable, 0x60, 0xF05C},
              {PrivateUseFontTable, 0x80, 0xF081}, {PrivateUseFontTable, 0xA0, 0xF0A7},
              {PrivateUseFontTable, 0xFE, 0xF0FF}};
  for (const Row &row : rows) EXPECT_EQ((uint16_t)row.table[row.byte], row.unit) << row.byte;
  // 0xFFFF marks a byte with no character. In the symbol table the whole range 0x80 to 0x9F is
  // empty.
  for (int b = 0x80; b <= 0x9F; b++) EXPECT_EQ((uint16_t)SymbolFontTable[b], 0xFFFF) << b;
  // The dingbat units for 0x80 to 0x8D rise by one each: 0xF8D7 plus 13 gives 0xF8E4 at 0x8D,
  // matching the row above.
  for (int b = 0x81; b <= 0x8D; b++) EXPECT_EQ(DingbatFontTable[b], DingbatFontTable[b - 1] + 1);

  const uint16_t controls[32] = {
      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
      0x0009, 0x000A, 0x000D, 0x000D, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
      0x2007, 0x00A0, 0x2009, 0x2002, 0x2003, 0x2011, 0xFFFF, 0xFFFF,
      0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // The first 32 entries are the same in all three tables, so control bytes map alike whichever
  // font table is used.
  for (const WCHAR *table : {SymbolFontTable, DingbatFontTable, PrivateUseFontTable})
    for (int b = 0; b < 32; b++) EXPECT_EQ((uint16_t)table[b], controls[b]) << b;
}

TEST_F(Encoding, PrivateUseTableRisesThroughItsBlock) {
  uint16_t previous = 0;
  for (int b = 0x20; b < 256; b++) {
    uint16_t unit = (uint16_t)PrivateUseFontTable[b];
    // Empty entries are skipped. Every other unit must lie in F020 to F0FF and be higher than the
    // last one kept.
    if (unit == 0xFFFF) continue;
    EXPECT_TRUE(unit >= 0xF020 && unit <= 0xF0FF && unit > previous) << b;
    previous = unit;
  }
}

// ---- ConvertText --------------------------------------------------------------

TEST_F(Encoding, ControlCharactersBypassTheConverter) {
  EXPECT_EQ(Take(ConvertText("A\x08" "B", "zidoz-fm-roman-windows", "UTF-8", 0, 0)), "A\x08" "B");
  // With the fourth argument 0, a control byte bypasses the converter unchanged. With 1 it is
  // converted, and FrameRoman's 0x08 becomes a tab.
  EXPECT_EQ(Take(ConvertText("A\x08" "B", "zidoz-fm-roman-windows", "UTF-8", 1, 0)), "A\tB");
  EXPECT_EQ(TakeUnits(ConvertText("a\x09\xC3\xA9", "UTF-8", "UTF-16", 0, 0)), u"a\x09\u00E9");
  EXPECT_EQ(Take(ConvertText(AsBytes(u"\x15z\u20AC"), "UTF-16", "UTF-8", 0, 0)), "\x15z\xE2\x82\xAC");
}

TEST_F(Encoding, FrameRomanThroughTheStandIn) {
  EXPECT_EQ(Take(ConvertText("\x8A\xD5\xF5", "zidoz-fm-roman-windows", "UTF-8", 0, 0)),
            "\xC3\xA4\xE2\x80\x99\xE2\x82\xAC");  // ä ’ €
  EXPECT_EQ(Take(ConvertText("\x11\x15", "zidoz-fm-roman-windows", "UTF-8", 1, 0)),
            "\xC2\xA0\xE2\x80\x91");  // hard space, hard hyphen
  EXPECT_EQ(Take(EncodingToUtf8("Gr\x9A\xA7" "e", EncodingFrameRoman)), "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(Take(Utf8ToEncoding("Gr\xC3\xB6\xC3\x9F" "e", EncodingFrameRoman)), "Gr\x9A\xA7" "e");
}

TEST_F(Encoding, FrameRomanRoundTripsEveryByteThatOwnsItsCharacter) {
  for (int b = 0x20; b < 256; b++) {
    // These two bytes decode to characters that another byte also yields, so converting back gives
    // the other byte, as the last check shows for 0xDA.
    if (b == 0xDA || b == 0xFF) continue;  // share '/' and 'ÿ' with 0x2F and 0xD8
    const char text[2] = {(char)b, 0};
    std::string utf8 = Take(ProcessEncodingToUtf8(text));
    // Stops at once on an empty result, so the round trip below is not compared against nothing.
    ASSERT_FALSE(utf8.empty()) << b;
    EXPECT_EQ(Take(Utf8ToProcessEncoding(utf8.c_str())), text) << b;
  }
  EXPECT_EQ(Take(ProcessEncodingToUtf8("\xDA")), "/");
}

TEST_F(Encoding, DoubleByteStandIns) {
  struct Case {
    EncodingId id;
    const char *bytes, *utf8;
  } cases[] = {{EncodingShiftJis, "\x82\xA0" "a", "\xE3\x81\x82" "a"},  // あa
               {EncodingShiftJis, "\x83\x5C\\", "\xE3\x82\xBD\\"},      // ソ and a backslash
               {EncodingKorean, "\xB0\xA1", "\xEA\xB0\x80"},            // 가
               {EncodingBig5, "\xA4\x40", "\xE4\xB8\x80"},              // 一
               {EncodingGb2312, "\xD2\xBB", "\xE4\xB8\x80"}};           // 一
  for (const Case &c : cases) {
    EXPECT_EQ(Take(EncodingToUtf8(c.bytes, c.id)), c.utf8) << c.id;
    EXPECT_EQ(Take(Utf8ToEncoding(c.utf8, c.id)), c.bytes) << c.id;
  }
  // The line feed between the two characters passes through unchanged.
  EXPECT_EQ(Take(ConvertFmEncoding("\x82\xA0\x0A\x82\xA0", "JISX0208.ShiftJIS", "UTF-8")),
            "\xE3\x81\x82\x0A\xE3\x81\x82");
}

TEST_F(Encoding, UnpairedSurrogatesBesideControls) {
  // Each unpaired surrogate becomes U+FFFD in UTF-8, or '?' in FrameRoman. The control between
  // them still bypasses the converter, so the two halves are never joined across it.
  EXPECT_EQ(Take(ConvertText(AsBytes(u"\xD800\x08\xDC00" "a"), "UTF-16", "UTF-8", 0, 0)),
            "\xEF\xBF\xBD\x08\xEF\xBF\xBD" "a");
  EXPECT_EQ(Take(ConvertText(AsBytes(u"\xD800\x08" "a"), "UTF-16", "zidoz-fm-roman-windows", 0, 0)),
            "?\x08" "a");
}

TEST_F(Encoding, Utf8SourcesKeepTheirControlsOutOfTheTarget) {
  // U+0009 would become FrameRoman's tab 0x08; bypassing, the byte stays 0x09.
  EXPECT_EQ(Take(ConvertText("\xC3\xA4\x09\xE2\x82\xAC", "UTF-8", "zidoz-fm-roman-windows", 0, 0)),
            "\x8A\x09\xF5");
  // With the fourth argument 1, the tab goes through the converter and becomes FrameRoman's 0x08.
  EXPECT_EQ(Take(ConvertText("\xC3\xA4\x09", "UTF-8", "zidoz-fm-roman-windows", 1, 0)), "\x8A\x08");
}

TEST_F(Encoding, InvalidUtf8GivesQuestionMarks) {
  EXPECT_EQ(Take(ConvertText("\xFF", "UTF-8", "zidoz-fm-roman-windows", 0, 0)), "???");
  EXPECT_EQ(TakeUnits(ConvertText("a\xC0\x80", "UTF-8", "UTF-16", 0, 0)), u"???");
  EXPECT_EQ(Take(ConvertText("\xFF", "UTF-8", "UTF-8", 0, 0)), "???");
}

TEST_F(Encoding, TrivialCases) {
  // Null text gives null. A null or empty converter name on either side gives an unchanged copy,
  // which for UTF-16 is taken as whole units up to the terminator.
  EXPECT_EQ(ConvertText(nullptr, "UTF-8", "UTF-16", 0, 0), nullptr);
  EXPECT_EQ(Take(ConvertText("abc", nullptr, "UTF-8", 0, 0)), "abc");
  EXPECT_EQ(Take(ConvertText("abc", "UTF-8", "", 0, 0)), "abc");
  EXPECT_EQ(TakeUnits(ConvertText(AsBytes(u"ab"), "UTF-16", nullptr, 0, 0)), u"ab");  // whole units
  // Even empty input to UTF-16 yields two zero bytes, so the result is a terminated UTF-16 string.
  char *empty = ConvertText("", "zidoz-fm-roman-windows", "UTF-16", 0, 0);
  EXPECT_TRUE(empty && empty[0] == 0 && empty[1] == 0);
  MemFree(empty);
  EXPECT_EQ(Take(ConvertText("\x8A", "zidoz-fm-roman-windows", "zidoz-fm-roman-windows", 0, 0)), "\x8A");
  EXPECT_EQ(TakeUnits(ConvertText(AsBytes(u"\u20AC"), "UTF-16", "UTF-16", 0, 0)), u"\u20AC");
}

TEST_F(Encoding, AConverterThatCannotBeOpenedDropsItsRuns) {
  // The text runs that the source converter cannot open are dropped, while bypassing controls
  // still reach the output. An unopenable target gives an empty string.
  EXPECT_EQ(Take(ConvertText("ab\x08" "cd\x09", "no-such-converter", "UTF-8", 0, 0)), "\x08\x09");
  EXPECT_EQ(Take(ConvertText("abc", "UTF-8", "no-such-converter", 0, 0)), "");
  EXPECT_EQ(Take(ConvertByCode("ab", 0, 1000, 0, 0)), "ab");  // no converter name: a copy
}

TEST_F(Encoding, EscapedBytesMayOutgrowTheFirstGuess) {
  // With both flags 1, each byte ASCII cannot take becomes the four-byte form %XHH. Six input
  // bytes become 18 output bytes, more than a same-length buffer holds.
  EXPECT_EQ(Take(ConvertText("a\xFF\xFE\xFD\xFC" "b", "US-ASCII", "UTF-8", 1, 1)),
            "a%XFF%XFE%XFD%XFCb");
  EXPECT_EQ(TakeUnits(ConvertText("\x80\x81", "US-ASCII", "UTF-16", 1, 1)), u"%X80%X81");
}

TEST_F(Encoding, LocaleBytesComeBackFromTheirEscapes) {
  const char text[] = "a\xFF" "b";
  std::string utf8 = Take(LocaleToUtf8(text));
  EXPECT_TRUE(Utf8IsValid(utf8.c_str()));
  // The UTF-8 form depends on the locale. Either way Utf8ToLocale restores the original byte, and
  // %x41 and %X4a decode with either case of X.
  EXPECT_TRUE(utf8 == "a%XFFb" || utf8 == "a\xC3\xBF" "b") << utf8;  // undecodable, or ÿ
  EXPECT_EQ(Take(Utf8ToLocale(utf8.c_str())), text);
  EXPECT_EQ(Take(Utf8ToLocale("%x41%X4a")), "AJ");
}

// ---- Code-based conversions ---------------------------------------------------

TEST_F(Encoding, ByCodeThroughTheFontTables) {
  // Code 13 reads through the symbol table, so byte 0x41 becomes U+0391, encoded as CE 91. The
  // empty entry at 0x80 is dropped.
  EXPECT_EQ(Take(ConvertByCode("\x41", 13, 16, 0, 0)), "\xCE\x91");   // U+0391
  EXPECT_EQ(Take(ConvertByCode("A\x80" "a", 13, 16, 0, 0)), "\xCE\x91\xCE\xB1");  // 80 is dropped
  EXPECT_EQ(Take(ConvertByCode("A\x08", 13, 16, 0, 0)), "\xCE\x91\x08");  // kept as it is
  // With the fourth argument 1, byte 0x08 takes the table's tab, and 0x01, whose entry is empty,
  // is dropped.
  EXPECT_EQ(Take(ConvertByCode("A\x08\x01", 13, 16, 1, 0)), "\xCE\x91\t");  // 01 has no entry
  EXPECT_EQ(Take(ConvertByCode("\xAC", 14, 16, 0, 0)), "\xE2\x91\xA0");   // ①
  EXPECT_EQ(Take(ConvertByCode("\x20\x60", 15, 16, 0, 0)), "\xEF\x80\xA0\xEF\x81\x9C");
  EXPECT_EQ(TakeUnits(ConvertByCode("a", 13, 17, 0, 0)), u"\u03B1");
  // Target code 0 is FrameRoman, which has no byte for alpha, so '?' is written.
  EXPECT_EQ(Take(ConvertByCode("\x61", 13, 0, 0, 0)), "?");  // α has no FrameRoman byte
}

TEST_F(Encoding, ByCodeFromUtf8FontText) {
  // With the fifth argument 1 the source is UTF-8. Code points up to U+00FF index the font table,
  // so Ç at C7 gives that row, and higher code points are kept as they are.
  EXPECT_EQ(Take(ConvertByCode("\x41\xC3\x87", 13, 16, 0, 1)), "\xCE\x91\xE2\x88\xA9");  // Ç is C7: ∩
  EXPECT_EQ(Take(ConvertByCode("\xCE\xB1", 13, 16, 0, 1)), "\xCE\xB1");  // above U+00FF: kept
}

TEST_F(Encoding, ByCodeFromUtf8FontTextStepsOverABadFirstByteAlone) {
  // F5 steps one byte and decodes to U+FFFD; the three A are Alpha each.
  char *source = StrDuplicate("\xF5\x41\x41\x41");  // a block of exactly 5 bytes
  EXPECT_EQ(Take(ConvertByCode(source, 13, 16, 0, 1)), "\xEF\xBF\xBD\xCE\x91\xCE\x91\xCE\x91");
  EXPECT_EQ(TakeUnits(ConvertByCode(source, 13, 17, 0, 1)), u"\uFFFD\u0391\u0391\u0391");
  MemFree(source);
  // Bad lead bytes C0 and F7 likewise consume only themselves, so each following A still converts.
  EXPECT_EQ(TakeUnits(ConvertByCode("\xC0\x41\xF7\x41", 13, 17, 0, 1)),
            u"\uFFFD\u0391\uFFFD\u0391");
}

TEST_F(Encoding, ByCodeBetweenConverters) {
  EXPECT_EQ(Take(ConvertByCode("\x8A", 0, 16, 0, 0)), "\xC3\xA4");
  EXPECT_EQ(Take(ConvertByCode("\xE4", 3, 0, 0, 0)), "\x8A");  // windows-1252 to FrameRoman
  EXPECT_EQ(Take(ConvertByCode("\x82\xA0", 6, 7, 0, 0)), "\xA4\xA2");  // Shift-JIS to EUC-JP
  EXPECT_EQ(Take(ConvertByCode("xyz", 13, 13, 0, 0)), "xyz");
  EXPECT_EQ(TakeUnits(ConvertByCode(AsBytes(u"ab"), 17, 17, 0, 0)), u"ab");
  // A font table as the target gives null. So does null text.
  EXPECT_EQ(ConvertByCode("x", 0, 14, 0, 0), nullptr);
  EXPECT_EQ(ConvertByCode(nullptr, 0, 16, 0, 0), nullptr);
  EXPECT_DEATH(ConvertByCode("x", 18, 16, 0, 0), "0x00000001");
}

TEST_F(Encoding, HostNameConversions) {
  EXPECT_EQ(Take(ConvertFmEncoding("\x8A", "FrameRoman", "UTF-8")), "\xC3\xA4");
  // An unknown host name on either side, or a null one, returns the text unchanged.
  EXPECT_EQ(Take(ConvertFmEncoding("\x8A", "FrameRoman", "Latin1")), "\x8A");
  EXPECT_EQ(Take(ConvertFmEncoding("\x8A", nullptr, "UTF-8")), "\x8A");
  // ConvertFmEncoding passes 0x08 through unchanged, while ConvertFmEncodingKeepControls converts
  // it to a tab.
  EXPECT_EQ(TakeUnits(ConvertFmEncoding("\x8A\x08", "FrameRoman", "UTF-16")), u"\u00E4\x08");
  EXPECT_EQ(TakeUnits(ConvertFmEncodingKeepControls("\x8A\x08", "FrameRoman", "UTF-16")), u"\u00E4\t");
  EXPECT_EQ(TakeUnits(ConvertFmEncoding(AsBytes(u"\u00E4"), "UTF-16", "nothing")), u"\u00E4");
  SetEncoding("UTF-8");
  EXPECT_EQ(Take(ProcessEncodingToUtf8("\xC3\xA4")), "\xC3\xA4");
  EXPECT_EQ(Take(Utf8ToProcessEncoding("\xC3\xA4")), "\xC3\xA4");
  // Id 42 names no encoding, so the text is copied.
  EXPECT_EQ(Take(EncodingToUtf8("abc", 42)), "abc");
}

// ---- Bytes ----------------------------------------------------------------------

TEST_F(Encoding, HexEscapes) {
  char s[] = "a%X41%x4a%X4%%XZZ%X";
  UnescapeHexBytes(s);
  // Only % followed by X or x and two hex digits is decoded. "%X4%", "%XZZ" and the trailing "%X"
  // stay as they are.
  EXPECT_STREQ(s, "aAJ%X4%%XZZ%X");
  UnescapeHexBytes(nullptr);
  struct Case {
    int ch, result, value;
  } cases[] = {{'0', 1, 0}, {'9', 1, 9}, {'A', 1, 10}, {'f', 1, 15}, {'g', 0, 0}, {0x130, 0, 0}};
  for (const Case &c : cases) {
    // Preset to -7 to show that a non-hex character still stores 0. 0x130 is rejected, and a null
    // out pointer is allowed.
    int value = -7;
    EXPECT_EQ(HexDigitValueOf(c.ch, &value), c.result) << c.ch;
    EXPECT_EQ(value, c.value) << c.ch;
  }
  EXPECT_EQ(HexDigitValueOf('a', nullptr), 1);
}

TEST_F(Encoding, CopyToAnsiFollowsTheProcessEncoding) {
  char out[4] = {'x', 'x', 'x', 'x'};
  // Under FrameRoman the bytes are converted and a length of -1 copies through the terminator.
  // Under UTF-8 the byte is copied unchanged. A null destination or source returns without
  // writing.
  CopyToAnsi(out, "\x8A\x0A", -1);
  EXPECT_EQ(std::string(out, 3), std::string("\xE4\xB6\0", 3));
  CopyToAnsi(out, "\xD5", 1);
  EXPECT_EQ((unsigned char)out[0], 0x92);
  SetEncoding("UTF-8");
  CopyToAnsi(out, "\x8A", 1);
  EXPECT_EQ((unsigned char)out[0], 0x8A);
  CopyToAnsi(nullptr, "a", -1);
  CopyToAnsi(out, nullptr, -1);
}

TEST_F(Encoding, AFailedWorkBufferIsFatal) {
  // When no allocation can succeed, ConvertText cannot get its work buffer and the process dies
  // with the message checked here.
  EXPECT_DEATH(
      {
        MemFailAfter(0);
        ConvertText("a", "UTF-8", "UTF-16", 0, 0);
      },
      "0x00000001");
}

// ---- The console ----------------------------------------------------------------

std::string consoleSeen;
void RecordingConsole(const char *s) { consoleSeen += s; }

TEST_F(Encoding, ConsoleTextLeavesAsUtf8) {
  consoleSeen.clear();
  // The handler sees UTF-8: FrameRoman bytes are converted first, and after the switch to UTF-8
  // they pass unchanged. The handler is reset so later output does not land in consoleSeen.
  ConsoleHandler = RecordingConsole;
  ConsoleWrite("Could not open file:");
  ConsoleWrite("Gr\x9A\xA7" "e.fm");
  ConsoleWrite("\n");
  SetEncoding("UTF-8");
  ConsoleWrite("\xC3\xA4");
  ConsoleHandler = nullptr;
  EXPECT_EQ(consoleSeen, "Could not open file:Gr\xC3\xB6\xC3\x9F" "e.fm\n\xC3\xA4");
}

// Without converter data FrameRoman text cannot be converted, but plain ASCII
// needs no converter and must not be lost.
TEST_F(Encoding, PlainAsciiReachesTheConsoleWithoutConverters) {
  consoleSeen.clear();
  ConsoleHandler = RecordingConsole;
  // Points ICU at a directory that does not exist, so no converter can load. Plain ASCII must
  // still reach the handler intact.
  IcuSetDataDirectory("/nonexistent");
  ConsoleWrite("Could not open file:a.fm\n");
  ConsoleHandler = nullptr;
  EXPECT_EQ(consoleSeen, "Could not open file:a.fm\n");
}

}  // namespace
