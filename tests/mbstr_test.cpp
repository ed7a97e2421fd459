/*
 * Pins the behaviour of the multibyte string helpers for the double-byte encodings, FrameRoman and
 * UTF-8, the UTF-8 and UTF-16 conversions, the Unicode case and digit lookups, and the collator.
 * Each test feeds literal byte strings and checks the returned lengths, offsets, pointers and
 * buffer contents. Null pointers, empty strings, zero or negative budgets and sequences cut short
 * by the terminator serve as edge cases. The tests share no state except the memory-failure
 * counter, which the one test that sets it puts back to -1 before asserting.
 */
#include "util/collate.h"
#include "util/mbstr.h"
#include "util/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "icu_setup.h"

namespace {

// Shift-JIS text: HIRAGANA A (82 A0), KATAKANA SO (83 5C, whose trail byte is
// a backslash), and ASCII around them.
const char kA[] = "\x82\xA0";
// The trail byte of kSo is an ASCII backslash, so searches for a backslash must skip it; kA's
// trail byte is not ASCII.
const char kSo[] = "\x83\x5C";

// Turns a possibly null C string into a std::string, so EXPECT_EQ can compare and print byte
// contents; null becomes a marker text, because building a std::string from a null pointer is
// undefined.
std::string Bytes(const char *s) { return s ? std::string(s) : std::string("(null)"); }

// ---- Encoding records and walking ---------------------------------------

TEST(EncodingRecord, LeadAndTrailTables) {
  // Each row names one byte that must be marked as a lead and one that must not, and likewise for
  // trail bytes, in that encoding's tables indexed by byte value.
  struct Case {
    EncodingId encoding;
    int lead, notLead, trail, notTrail;
  } cases[] = {{EncodingShiftJis, 0x81, 0xA0, 0x40, 0x7F},  {EncodingShiftJis, 0xFC, 0xFD, 0xFC, 0xFD},
               {EncodingKorean, 0xA1, 0xA0, 0xFE, 0xFF},    {EncodingBig5, 0xFE, 0x80, 0x7E, 0x80},
               {EncodingGb2312, 0x81, 0x80, 0x40, 0x3F}};
  for (const Case &c : cases) {
    const EncodingRecord *record = EncodingRecordOf(c.encoding);
    EXPECT_TRUE(record->lead[c.lead] && !record->lead[c.notLead]) << c.encoding;
    EXPECT_TRUE(record->trail[c.trail] && !record->trail[c.notTrail]) << c.encoding;
  }
  // FrameRoman and UTF-8 mark no byte at all, so UTF-8 walking cannot come from these tables, as
  // the UTF-8 counts elsewhere in this file show.
  for (EncodingId id : {EncodingFrameRoman, EncodingUtf8})
    for (int b = 0; b < 256; b++) ASSERT_FALSE(EncodingRecordOf(id)->lead[b] || EncodingRecordOf(id)->trail[b]);
  EXPECT_STREQ(EncodingRecordOf(EncodingGb2312)->name, "GB2312-80.EUC");
  // An unknown encoding id falls back to the FrameRoman record rather than to null, so callers may
  // dereference the result without a check.
  EXPECT_EQ(EncodingRecordOf(99), EncodingRecordOf(EncodingFrameRoman));
}

// A lead byte joins the next byte only when that byte is a valid trail. Before a space or the
// terminator it counts alone, so a cut-off pair never reads past the end. The same bytes read as
// FrameRoman give one character per byte.
TEST(MbWalk, ALeadByteIsOneCharacterOnlyBeforeATrailByte) {
  EXPECT_EQ(MbCharLength(kA, EncodingShiftJis), 2u);
  EXPECT_EQ(MbCharLength("\x82 ", EncodingShiftJis), 1u);
  EXPECT_EQ(MbCharLength("\x82", EncodingShiftJis), 1u);  // the terminator is no trail byte
  EXPECT_EQ(MbStrCharCount("\x82\xA0" "a", EncodingShiftJis), 2u);
  EXPECT_EQ(MbStrCharCount("\x82 a", EncodingShiftJis), 3u);
  EXPECT_EQ(MbStrCharCount("\x82\xA0" "a", EncodingFrameRoman), 3u);
  EXPECT_EQ(MbStrCharCount("a\xE2\x82\xAC", EncodingUtf8), 2u);
  EXPECT_EQ(MbStrCharCount(nullptr, EncodingShiftJis), 0u);
}

// Deciding whether a byte is a trail needs the pairs counted from the start. Here index 2 (A0) and
// index 4 (5C) are trails and index 1 is a lead. The terminator, negative indexes and null strings
// answer 0, and so does FrameRoman, which has no trails.
TEST(MbWalk, TrailByteAt) {
  const char s[] = "a\x82\xA0\x83\x5C";
  EXPECT_EQ(MbIsTrailByteAt(s, 1, EncodingShiftJis), 0);
  EXPECT_EQ(MbIsTrailByteAt(s, 2, EncodingShiftJis), 1);
  EXPECT_EQ(MbIsTrailByteAt(s, 4, EncodingShiftJis), 1);
  EXPECT_EQ(MbIsTrailByteAt(s, 5, EncodingShiftJis), 0);  // the terminator
  EXPECT_EQ(MbIsTrailByteAt(s, 0, EncodingShiftJis), 0);
  EXPECT_EQ(MbIsTrailByteAt(s, -3, EncodingShiftJis), 0);
  EXPECT_EQ(MbIsTrailByteAt(s, 2, EncodingFrameRoman), 0);
  EXPECT_EQ(MbIsTrailByteAt("\xE2\x82\xAC", 2, EncodingUtf8), 1);
  EXPECT_EQ(MbIsTrailByteAt(nullptr, 1, EncodingShiftJis), 0);
}

// ---- Searching ------------------------------------------------------------

TEST(MbFind, MatchesStartAndEndOnCharacterBoundaries) {
  // Layout: bytes 0-1 are one character, 2 is 'a', 3-4 are kSo with its backslash trail, and 5 is
  // a real backslash.
  const char s[] = "\x82\xA0" "a\x83\x5C\\";
  EXPECT_EQ(MbStrFind(s, "a", EncodingShiftJis), 2);
  EXPECT_EQ(MbStrFind(s, "\xA0" "a", EncodingShiftJis), -1);  // would start on a trail byte
  EXPECT_EQ(MbStrFind(s, "\x82", EncodingShiftJis), -1);      // would end inside a character
  EXPECT_EQ(MbStrFind(s, "\\", EncodingShiftJis), 5);         // not the trail byte at 4
  EXPECT_EQ(MbStrFind(s, "\\", EncodingFrameRoman), 4);
  EXPECT_EQ(MbStrFind(s, kSo, EncodingShiftJis), 3);
  // An empty needle is found at 0 in a non-empty string, but an empty haystack gives -1 even for
  // an empty needle.
  EXPECT_EQ(MbStrFind(s, "", EncodingShiftJis), 0);
  EXPECT_EQ(MbStrFind("", "", EncodingShiftJis), -1);
  EXPECT_EQ(MbStrFind(nullptr, "a", EncodingShiftJis), -1);
  EXPECT_EQ(MbStrFind(s, nullptr, EncodingShiftJis), -1);
}

TEST(MbFind, Characters) {
  // Layout: kA at 0-1, kSo at 2-3, a backslash at 4, kA again at 5-6, 'a' at 7. A single-byte
  // character is passed with 0 as its second byte.
  const char s[] = "\x82\xA0\x83\x5C\\\x82\xA0" "a";
  EXPECT_EQ(MbStrFindChar(s, 0x82, 0xA0, EncodingShiftJis), s);
  EXPECT_EQ(MbStrFindLastChar(s, 0x82, 0xA0, EncodingShiftJis), s + 5);
  EXPECT_EQ(MbStrFindChar(s, '\\', 0, EncodingShiftJis), s + 4);
  EXPECT_EQ(MbStrFindLastChar(s, '\\', 0, EncodingShiftJis), s + 4);
  // 0xA0 appears here only as a trail byte, so it is never found; a search for 0 does not return
  // the terminator.
  EXPECT_EQ(MbStrFindChar(s, 0xA0, 0, EncodingShiftJis), nullptr);
  EXPECT_EQ(MbStrFindChar(s, '\\', 0, EncodingFrameRoman), s + 3);
  EXPECT_EQ(MbStrFindChar(s, 'z', 0, EncodingShiftJis), nullptr);
  EXPECT_EQ(MbStrFindChar(s, 0, 0, EncodingShiftJis), nullptr);
  EXPECT_EQ(MbStrFindChar(nullptr, 'a', 0, EncodingShiftJis), nullptr);
  EXPECT_EQ(MbStrFindLastChar(nullptr, 'a', 0, EncodingShiftJis), nullptr);
}

// ---- Comparing ------------------------------------------------------------

TEST(MbCompare, FoldedOrdering) {
  EXPECT_EQ(MbStrCompareNoCase("ABC", "abc", EncodingFrameRoman), 0);
  EXPECT_EQ(MbStrCompareNoCase("\x80", "\x8A", EncodingFrameRoman), 0);  // a FrameRoman case pair
  EXPECT_LT(MbStrCompareNoCase("ab", "abc", EncodingFrameRoman), 0);
  // ASCII letters still fold inside Shift-JIS text, while the pair after them compares as it
  // stands.
  EXPECT_EQ(MbStrCompareNoCase("A\x82\xA0", "a\x82\xA0", EncodingShiftJis), 0);
  EXPECT_EQ(MbStrCompareNoCase(kA, "\x82\xA1", EncodingShiftJis), -1);  // 0x82A0 - 0x82A1
  EXPECT_EQ(MbStrCompareNoCase("\x82\xA0", "\x82\xA0", EncodingKorean), 0);
  // A null string compares as the empty string.
  EXPECT_EQ(MbStrCompareNoCase(nullptr, "", EncodingShiftJis), 0);
  EXPECT_EQ(MbStrEqualNoCase("ABC", "abc", EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrEqualNoCase("ABC", "abcd", EncodingFrameRoman), 0);
}

// For UTF-8 the results are -1, 0 or 1. Case folds, but accents still separate strings.
TEST(MbCompare, Utf8ThroughTheCollator) {
  EXPECT_EQ(MbStrCompareNoCase("\xC3\x84" "b", "\xC3\xA4" "B", EncodingUtf8), 0);  // Äb, äB
  EXPECT_EQ(MbStrCompareNoCase("a", "b", EncodingUtf8), -1);
  EXPECT_EQ(MbStrCompareNoCase("ab", "a", EncodingUtf8), 1);
  EXPECT_EQ(MbStrCompareNoCase("", "a", EncodingUtf8), -1);
  EXPECT_NE(MbStrCompareNoCase("e", "\xC3\xA9", EncodingUtf8), 0);  // accents still count
  // When two strings differ only in case, both UTF-8 and FrameRoman put the uppercase one first.
  EXPECT_GT(MbStrCompareNoCaseThenCase("a", "A", EncodingUtf8), 0);
  EXPECT_LT(MbStrCompareNoCaseThenCase("A", "a", EncodingFrameRoman), 0);
}

TEST(MbCompare, BudgetOfBytes) {
  // The two strings differ only in the second byte of their final pair. A budget of 2 reaches only
  // the lead, so that character is left out and the strings are equal. At 3 the whole pair fits
  // and A0 below A1 decides.
  const char a[] = "a\x82\xA0", b[] = "a\x82\xA1";
  EXPECT_EQ(MbStrCompareN(a, b, 2, EncodingShiftJis), 0);  // the character does not fit
  EXPECT_LT(MbStrCompareN(a, b, 3, EncodingShiftJis), 0);
  // A zero budget compares nothing. A budget beyond both lengths is fine, and the shorter string
  // sorts first.
  EXPECT_EQ(MbStrCompareN(a, b, 0, EncodingShiftJis), 0);
  EXPECT_LT(MbStrCompareN("a", "ab", 5, EncodingShiftJis), 0);
  // Without folding, 'A' (0x41) sorts before 'a' (0x61).
  EXPECT_LT(MbStrCompareN("A", "a", 1, EncodingShiftJis), 0);
  EXPECT_LT(MbStrCompareN("z", "\xC3\xA9", 4, EncodingUtf8), 0);  // code points: z < U+00E9
  // A budget of 2 bytes leaves the two-byte second character out, so only 'a' is compared.
  EXPECT_EQ(MbStrCompareN("a\xC3\xA9", "a\xC3\xA8", 2, EncodingUtf8), 0);
  EXPECT_EQ(MbStrCompareNNoCase("ABx", "aby", 2, EncodingFrameRoman), 0);
  EXPECT_NE(MbStrCompareNNoCase("ABx", "aby", 3, EncodingFrameRoman), 0);
  EXPECT_EQ(MbStrCompareNNoCase("\xC3\x89x", "\xC3\xA9y", 2, EncodingUtf8), 0);  // Éx, éy
}

// An overlong zero decodes to 0 like the end of a string; the string that
// ends first still sorts first, and every order is antisymmetric.
TEST(MbCompare, AnEndedStringSortsBeforeAnOverlongZero) {
  // Strings are compared pairwise in both orders, including sequences that decode to 0 or to a
  // replacement value and one that carries such a sequence after 'a'.
  const char *strings[] = {"", "\xE0\x80\x80", "\xF0\x80\x80\x80", "\xC0\x80", "a",
                           "a\xE0\x80\x80", "\xC3\xA9"};
  // The end of a string is checked before decoded values, so the empty string sorts before both
  // the three-byte zero and the C0 pair, whichever argument it is.
  EXPECT_EQ(Utf8Compare("", "\xE0\x80\x80"), -1);
  EXPECT_EQ(Utf8Compare("\xE0\x80\x80", ""), 1);
  EXPECT_EQ(Utf8Compare("", "\xC0\x80"), -1);
  EXPECT_EQ(Utf8Compare("\xC0\x80", ""), 1);
  EXPECT_LT(MbStrCompareN("a", "a\xE0\x80\x80", 9, EncodingUtf8), 0);
  EXPECT_GT(MbStrCompareN("a\xE0\x80\x80", "a", 9, EncodingUtf8), 0);
  // Maps any ordering to -1, 0 or 1, so results of different sizes can be checked for
  // antisymmetry.
  auto sign = [](int order) { return (order > 0) - (order < 0); };
  for (const char *a : strings) {
    for (const char *b : strings) {
      // Every ordered pair is checked, a string against itself too, where both sides must be 0.
      EXPECT_EQ(sign(Utf8Compare(a, b)), -sign(Utf8Compare(b, a))) << Bytes(a) << " " << Bytes(b);
      EXPECT_EQ(sign(MbStrCompareN(a, b, 9, EncodingUtf8)),
                -sign(MbStrCompareN(b, a, 9, EncodingUtf8)))
          << Bytes(a) << " " << Bytes(b);
    }
  }
}

TEST(MbCompare, EqualityPrefixAndSuffix) {
  EXPECT_EQ(MbStrEqualNNoCase("abc", "ABd", 2, EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrEqualNNoCase("abc", "ABd", 3, EncodingFrameRoman), 0);
  // A zero or negative count compares nothing and answers equal.
  EXPECT_EQ(MbStrEqualNNoCase("abc", "xyz", 0, EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrEqualNNoCase("abc", "xyz", -1, EncodingFrameRoman), 1);
  const char *same = "abc";
  // The same pointer may be passed for both arguments.
  EXPECT_EQ(MbStrEqualNNoCase(same, same, 9, EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrPrefixNoCase("Variables", "VAR", EncodingFrameRoman), 1);
  // A prefix longer than the string does not match; an empty prefix matches.
  EXPECT_EQ(MbStrPrefixNoCase("Va", "VAR", EncodingFrameRoman), 0);
  EXPECT_EQ(MbStrPrefixNoCase("x", "", EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrSuffixNoCase("report.FM", ".fm", EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrSuffixNoCase(kA, "\xA0", EncodingShiftJis), 0);  // the tail starts on a trail byte
  EXPECT_EQ(MbStrSuffixNoCase(kA, "\xA0", EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrSuffixNoCase("a", "ba", EncodingFrameRoman), 0);
  // A null string behaves as empty: an empty suffix matches it, a non-empty one does not.
  EXPECT_EQ(MbStrSuffixNoCase(nullptr, "", EncodingFrameRoman), 1);
  EXPECT_EQ(MbStrSuffixNoCase(nullptr, "a", EncodingFrameRoman), 0);
}

// ---- Bounded copies -------------------------------------------------------

TEST(MbCopy, NeverSplitsACharacter) {
  char buffer[8];
  // The size counts the terminator. Size 4 leaves 3 bytes: 'ab' plus the lead, and the pair would
  // need 4, so 2 bytes are copied. Size 5 fits all 4. FrameRoman splits freely and takes 3.
  EXPECT_EQ(MbStrCopyN(buffer, "ab\x82\xA0", 4, EncodingShiftJis), 2u);  // room for 3 bytes
  EXPECT_EQ(Bytes(buffer), "ab");
  EXPECT_EQ(MbStrCopyN(buffer, "ab\x82\xA0", 5, EncodingShiftJis), 4u);
  EXPECT_EQ(MbStrCopyN(buffer, "ab\x82\xA0", 4, EncodingFrameRoman), 3u);
  // 'a' plus a three-byte sequence needs 4 bytes before the terminator, so only 'a' fits.
  EXPECT_EQ(MbStrCopyN(buffer, "a\xE2\x82\xAC", 4, EncodingUtf8), 1u);
  EXPECT_EQ(Bytes(buffer), "a");
  // A null source still writes a terminator, leaving an empty string.
  EXPECT_EQ(MbStrCopyN(buffer, nullptr, 4, EncodingUtf8), 0u);
  EXPECT_EQ(Bytes(buffer), "");
  // A zero size writes nothing at all, not even a terminator, so the marker byte survives.
  buffer[0] = 'x';
  EXPECT_EQ(MbStrCopyN(buffer, "abc", 0, EncodingUtf8), 0u);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(MbStrCopyN(nullptr, "abc", 4, EncodingUtf8), 0u);
}

TEST(MbCopy, Appending) {
  char buffer[6] = "a";
  // A size of 6 leaves room for 5 bytes. 'a', 'b' and one pair make 4; the second pair would make
  // 6, so it is dropped whole. The result is the new length, 4.
  EXPECT_EQ(MbStrAppendN(buffer, "b\x82\xA0\x82\xA0", sizeof buffer, EncodingShiftJis), 4u);
  EXPECT_EQ(Bytes(buffer), "ab\x82\xA0");
  EXPECT_EQ(MbStrAppendChar(buffer, 0x82, 0xA0, sizeof buffer, EncodingShiftJis), 4u);  // no room
  EXPECT_EQ(MbStrAppendChar(buffer, 'c', 0, sizeof buffer, EncodingShiftJis), 5u);
  // An empty or null source returns 0, not the current length.
  EXPECT_EQ(MbStrAppendN(buffer, "", sizeof buffer, EncodingShiftJis), 0u);
  EXPECT_EQ(MbStrAppendN(buffer, nullptr, sizeof buffer, EncodingShiftJis), 0u);

  char part[16] = "x";
  // The fourth argument caps the source bytes taken. 3 reaches into the second pair, which is
  // dropped whole, leaving "x" plus one pair, length 3.
  EXPECT_EQ(MbStrAppendPart(part, "\x82\xA0\x82\xA0", sizeof part, 3, EncodingShiftJis), 3u);
  EXPECT_EQ(Bytes(part), "x\x82\xA0");
  EXPECT_EQ(MbStrAppendPart(part, "yz", sizeof part, 1, EncodingShiftJis), 4u);
  // The buffer is limited to 6 with length 4, so one byte is free. The three-byte sequence does
  // not fit, and copying stops there instead of going on to the 'a' after it, so the length stays
  // 4.
  EXPECT_EQ(MbStrAppendPart(part, "\xE2\x82\xAC" "abc", 6, 9, EncodingUtf8), 4u);
  EXPECT_EQ(Bytes(part), "x\x82\xA0y");
  EXPECT_EQ(MbStrAppendPart(nullptr, "a", 4, 1, EncodingUtf8), 0u);
}

// Truncating backs off to a character start: length 2 in 'a' plus a pair lands inside the pair and
// leaves "a".
TEST(MbCopy, Truncate) {
  char sjis[] = "a\x82\xA0" "b";
  MbStrTruncate(sjis, 2, EncodingShiftJis);
  EXPECT_EQ(Bytes(sjis), "a");
  char utf8[] = "ab\xE2\x82\xAC" "c";
  MbStrTruncate(utf8, 4, EncodingUtf8);  // inside the three-byte character
  EXPECT_EQ(Bytes(utf8), "ab");
  char roman[] = "abc";
  MbStrTruncate(roman, 9, EncodingFrameRoman);  // past the end: nothing to cut
  EXPECT_EQ(Bytes(roman), "abc");
  MbStrTruncate(roman, 1, EncodingFrameRoman);
  EXPECT_EQ(Bytes(roman), "a");
  // A negative length empties the string; a null string is ignored.
  MbStrTruncate(roman, -1, EncodingFrameRoman);
  EXPECT_EQ(Bytes(roman), "");
  MbStrTruncate(nullptr, 1, EncodingUtf8);
}

// ---- UTF-8 and UTF-16 -----------------------------------------------------

TEST(Utf8, SequenceLengthAndClasses) {
  // For each byte: the number of bytes a walker steps from it, and whether it is a continuation, a
  // lead or ASCII. Continuations and bytes that cannot start a sequence (C1, F5, FF) step one byte
  // and are not leads.
  struct Case {
    int byte, length, continuation, lead, ascii;
  } cases[] = {{0x41, 1, 0, 0, 1}, {0x80, 1, 1, 0, 0}, {0xBF, 1, 1, 0, 0}, {0xC1, 1, 0, 0, 0},
               {0xC2, 2, 0, 1, 0}, {0xE0, 3, 0, 1, 0}, {0xF0, 4, 0, 1, 0}, {0xF4, 4, 0, 1, 0},
               {0xF5, 1, 0, 0, 0}, {0xFF, 1, 0, 0, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(Utf8SequenceLength(c.byte), c.length) << c.byte;
    EXPECT_EQ(Utf8IsContinuation(c.byte), c.continuation) << c.byte;
    EXPECT_EQ(Utf8IsLeadByte(c.byte), c.lead) << c.byte;
    EXPECT_EQ(Utf8IsAscii(c.byte), c.ascii) << c.byte;
  }
}

// Utf8Decode reads one step from the start of the string. A lone continuation byte decodes to its
// own value, 0x80, and an empty string to 0.
TEST(Utf8, DecodeByTrailingCountAndOffset) {
  struct Case {
    const char *s;
    int32_t codePoint;
  } cases[] = {{"A", 0x41},
               {"\xC3\xA9", 0xE9},
               {"\xE2\x82\xAC", 0x20AC},
               {"\xF0\x9F\x98\x80", 0x1F600},
               {"\xF4\x8F\xBF\xBF", 0x10FFFF},
               {"\xC0\x80", 0xFFFD},          // C0 steps one byte: no character
               {"\xC1\xBF", 0xFFFD},
               {"\xF5\x41\x41\x41", 0xFFFD},
               {"\xE0\x80\x80", 0},           // the offsets make the overlong zero 0
               {"\xC0\x01", 0xFFFD},          // a negative result
               {"\xF8\x88\x80\x80\x80", 0xFFFD},
               {"\xFF", 0xFFFD},
               {"\xE2\x82", 0xFFFD},          // ends inside the sequence
               {"\xF0", 0xFFFD},
               {"\x80", 0x80},
               {"", 0}};
  for (const Case &c : cases) EXPECT_EQ(Utf8Decode(c.s), c.codePoint) << Bytes(c.s);
  EXPECT_EQ(Utf8Decode(nullptr), 0);
}

// Decoding reads only the bytes of the step that walkers make, so one step
// never gives more UTF-16 units than it has bytes.
TEST(Utf8, DecodeTakesTheBytesOfOneStep) {
  // Every non-zero first byte is tried with the smallest continuation, the largest continuation
  // and ASCII as the tail.
  for (int first = 1; first < 256; first++) {
    for (const char *tail : {"\x80\x80\x80", "\xBF\xBF\xBF", "AAA"}) {
      const char s[5] = {(char)first, tail[0], tail[1], tail[2], 0};
      // Decoding a zero-filled copy of just the step's bytes must give the same code point, so
      // Decode looks no further than MbCharLength steps.
      uint32_t step = MbCharLength(s, EncodingUtf8);
      char alone[5] = {};
      memcpy(alone, s, step);
      EXPECT_EQ(Utf8Decode(s), Utf8Decode(alone)) << first << " " << tail;
      WCHAR units[2];
      // units holds two slots, and the unit count must also stay within the bytes of the step.
      EXPECT_LE((uint32_t)Utf8ToUtf16Char(s, units), step) << first << " " << tail;
    }
  }
}

TEST(Utf8, Encode) {
  struct Case {
    int32_t codePoint;
    const char *bytes;
  } cases[] = {{0x41, "A"},
               {0x7FF, "\xDF\xBF"},
               {0x20AC, "\xE2\x82\xAC"},
               {0xD800, "\xED\xA0\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"},
               {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
               {0x200000, "\xEF\xBF\xBD"},
               {-1, "\xEF\xBF\xBD"}};
  // The buffer is prefilled with 'x' and ends in 0 only at index 4. A one- to three-byte result
  // compares equal only if Encode writes its own terminator. Values up to 0x1FFFFF, surrogates
  // included, encode as they are; larger or negative values give the three-byte replacement.
  for (const Case &c : cases) {
    char buffer[5] = {'x', 'x', 'x', 'x', 0};
    EXPECT_EQ(Utf8Encode(c.codePoint, buffer), (int)strlen(c.bytes)) << c.codePoint;
    EXPECT_EQ(Bytes(buffer), c.bytes) << c.codePoint;
  }
  EXPECT_EQ(Utf8Encode(0x41, nullptr), 0);
}

// A code point above 0xFFFF becomes a surrogate pair. A surrogate or a value past 0x10FFFF becomes
// the single unit 0xFFFD, and a one-unit result sets the second slot to 0.
TEST(Utf16, CodePoints) {
  WCHAR units[2];
  EXPECT_EQ(CodePointToUtf16(0x1F600, units), 2);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  EXPECT_EQ(CodePointToUtf16(0xD800, units), 1);
  EXPECT_EQ(units[0], 0xFFFD);
  EXPECT_EQ(CodePointToUtf16(0x110000, units), 1);
  EXPECT_EQ(units[0], 0xFFFD);
  EXPECT_EQ(CodePointToUtf16(0xE9, units), 1);
  EXPECT_EQ(units[0], 0xE9);
  EXPECT_EQ(units[1], 0);

  // lone is a high surrogate followed by 'a', not by a low surrogate.
  const WCHAR pair[] = {0xD83D, 0xDE00, 0}, lone[] = {0xD83D, 'a', 0};
  char buffer[5] = {};
  EXPECT_EQ(Utf16ToUtf8Char(pair, buffer), 4);
  EXPECT_EQ(Bytes(buffer), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8Char(lone, buffer), 3);  // an unpaired surrogate stands for itself
  EXPECT_EQ(Bytes(buffer), "\xED\xA0\xBD");
  EXPECT_EQ(Utf16CharToCodePoint(pair), 0x1F600);
  EXPECT_EQ(Utf8ToUtf16Char("\xE2\x82\xAC", units), 1);
  EXPECT_EQ(units[0], 0x20AC);
  // Utf16Length counts units, not code points: one pair is 2.
  EXPECT_EQ(Utf16Length(pair), 2u);
  EXPECT_EQ(Utf16Length(nullptr), 0u);
}

// Utf8ValidSequenceLength gives the byte length of the first sequence, or 0 when it is invalid or
// the string is empty. Utf8IsValid checks the whole string, and the empty string counts as valid.
TEST(Utf8, Validation) {
  struct Case {
    const char *s;
    int sequence, valid;
  } cases[] = {{"", 0, 1},
               {"a", 1, 1},
               {"\xC3\xA9", 2, 1},
               {"\xF0\x9F\x98\x80", 4, 1},
               {"\xC0\x80", 0, 0},
               {"\xE2\x82", 0, 0},
               {"\xE2\x82" "A", 0, 0},
               {"\x80", 0, 0},
               {"\xFF", 0, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(Utf8ValidSequenceLength(c.s), c.sequence) << Bytes(c.s);
    EXPECT_EQ(Utf8IsValid(c.s), c.valid) << Bytes(c.s);
  }
  // One bad sequence anywhere makes the whole string invalid; null is invalid, while empty is
  // valid.
  EXPECT_EQ(Utf8IsValid("ab\xC0\x80"), 0);
  EXPECT_EQ(Utf8ValidSequenceLength(nullptr), 0);
  EXPECT_EQ(Utf8IsValid(nullptr), 0);

  // The string is cut at the first invalid sequence, and the index of the last kept byte is
  // returned. Here 5 bytes are kept, so 4; with nothing kept the result is -1. Null returns 0.
  char s[] = "ab\xE2\x82\xAC\xFF" "cd";
  EXPECT_EQ(Utf8TruncateInvalid(s), 4);
  EXPECT_EQ(Bytes(s), "ab\xE2\x82\xAC");
  char bad[] = "\xFF";
  EXPECT_EQ(Utf8TruncateInvalid(bad), -1);
  char empty[] = "";
  EXPECT_EQ(Utf8TruncateInvalid(empty), -1);
  EXPECT_EQ(Utf8TruncateInvalid(nullptr), 0);
}

// Utf8Next advances the pointer and returns it. With a three-byte lead cut short it stops at the
// terminator and stays there on later calls.
TEST(Utf8, SteppingNeverPassesTheTerminator) {
  const char s[] = "\xE2\x82";  // a three-byte lead with one continuation, then the end
  const char *p = s;
  EXPECT_EQ(Utf8Next(&p), s + 2);
  EXPECT_EQ(Utf8Next(&p), s + 2);
  char text[] = "a\xC3\xA9";
  char *q = text;
  EXPECT_EQ(Utf8Next(&q), text + 1);
  EXPECT_EQ(Utf8Next(&q), text + 3);
  EXPECT_EQ(Utf8Next(static_cast<const char **>(nullptr)), nullptr);
  // A four-byte lead cut off by the end still counts as one character.
  EXPECT_EQ(MbStrCharCount("a\xF0", EncodingUtf8), 2u);
  // Utf8CharStart moves an index back to the start of its character: 4 lies inside the sequence at
  // 2. An index past the end is returned as it is.
  EXPECT_EQ(Utf8CharStart("ab\xE2\x82\xAC", 4), 2);
  EXPECT_EQ(Utf8CharStart("ab\xE2\x82\xAC", 1), 1);
  EXPECT_EQ(Utf8CharStart("ab", 7), 7);
  EXPECT_EQ(Utf8CharStart("a\x80\x80\x80\x80", 4), 1);  // at most three bytes back
}

TEST(Utf8, FindingCharacters) {
  const char s[] = "a\xC3\xA9" "b\xC3\xA9";
  EXPECT_EQ(Utf8FindChar(s, "\xC3\xA9"), s + 1);
  EXPECT_EQ(Utf8FindLastChar(s, "\xC3\xA9xyz"), s + 4);  // only the first character of ch counts
  EXPECT_EQ(Utf8FindChar(s, "\xA9"), nullptr);          // never inside a character
  EXPECT_EQ(Utf8FindChar("", "a"), nullptr);
  // An empty character to look for finds nothing.
  EXPECT_EQ(Utf8FindChar(s, ""), nullptr);
  EXPECT_EQ(Utf8FindChar(nullptr, "a"), nullptr);
  // Gives the first position holding any character of the set: the two-byte character at 1 comes
  // before 'b' at 3.
  EXPECT_EQ(Utf8FindAnyChar(s, "b\xC3\xA9"), s + 1);
  EXPECT_EQ(Utf8FindAnyChar(s, "xyz"), nullptr);
  EXPECT_EQ(Utf8FindAnyChar(s, nullptr), nullptr);
}

// As with strtok, the first call takes the string and later calls pass null. Leading and repeated
// delimiters are skipped, and every byte of the delimiter that ends a token becomes 0: s[3] and
// s[4] are the two bytes after 'a'.
TEST(Utf8, TokenizeOverwritesTheWholeDelimiter) {
  char s[] = "\xC2\xB7" "a\xC2\xB7" "bc\xC2\xB7\xC2\xB7" "d";  // middle dots between tokens
  const char *tokens[] = {"a", "bc", "d"};
  char *token = Utf8Tokenize(s, "\xC2\xB7");
  for (const char *expected : tokens) {
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(Bytes(token), expected);
    token = Utf8Tokenize(nullptr, "\xC2\xB7");
  }
  EXPECT_EQ(token, nullptr);
  // After the last token, further null calls keep returning null. A string of only delimiters
  // yields no token.
  EXPECT_EQ(Utf8Tokenize(nullptr, "\xC2\xB7"), nullptr);
  EXPECT_EQ(s[3], 0);
  EXPECT_EQ(s[4], 0);
  char blank[] = "  ";
  EXPECT_EQ(Utf8Tokenize(blank, " "), nullptr);
}

TEST(Utf8, Removing) {
  char chars[] = "a\xC3\xA9" "b\xC3\xA9" "c";
  // Every occurrence of each character in the set is removed, whatever its byte length.
  Utf8RemoveChars(chars, "\xC3\xA9" "b");
  EXPECT_EQ(Bytes(chars), "ac");
  char text[] = "one, two, three";
  Utf8RemoveString(text, ", ");
  EXPECT_EQ(Bytes(text), "onetwothree");
  char more[] = "Heading1 Body Heading1";
  StrList *list = StrListNew(3, 1);
  StrListAppend(list, "Heading1");
  StrListAppend(list, "");
  StrListAppend(list, " ");
  // Each list entry is removed from the text, the space included; the empty entry changes nothing.
  Utf8RemoveStrings(more, list);
  EXPECT_EQ(Bytes(more), "Body");
  StrListFree(list);
  Utf8RemoveString(nullptr, "a");
  Utf8RemoveChars(nullptr, "a");
}

TEST(Utf8, Comparing) {
  // Utf8Compare orders by code point, so 'z' sorts before a two-byte character and a four-byte
  // character after the three-byte replacement.
  EXPECT_LT(Utf8Compare("z", "\xC3\xA9"), 0);
  EXPECT_LT(Utf8Compare("ab", "abc"), 0);
  EXPECT_EQ(Utf8Compare(nullptr, ""), 0);
  EXPECT_GT(Utf8Compare("\xF0\x9F\x98\x80", "\xEF\xBF\xBD"), 0);
  EXPECT_EQ(Utf8CompareNNoCase("ABCx", "abcy", 3), 0);
  EXPECT_NE(Utf8CompareNNoCase("ABCx", "abcy", 4), 0);
  // The count is in characters, not bytes: 3 covers all five bytes here.
  EXPECT_EQ(Utf8EqualNNoCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 3), 1);  // Été
  EXPECT_EQ(Utf8EqualNNoCase("a", "b", 0), 1);
  // Within the count, a string that ends sooner is not equal.
  EXPECT_EQ(Utf8EqualNNoCase("a", "ab", 2), 0);

  StrList *list = StrListNew(4, 1);
  for (const char *s : {"b", "A", "a", "\xC3\x84"}) StrListAppend(list, s);
  // Ä falls between 'a' and 'b' because the accent still counts when case is ignored.
  StrListSort(list, Utf8ListCompareNoCaseThenCase);
  EXPECT_EQ(Bytes(StrListGet(list, 0)), "A");  // equal but for case, then by code point
  EXPECT_EQ(Bytes(StrListGet(list, 1)), "a");
  EXPECT_EQ(Bytes(StrListGet(list, 2)), "\xC3\x84");
  EXPECT_EQ(Bytes(StrListGet(list, 3)), "b");
  StrListFree(list);
}

TEST(Utf8, AppendCopyReverse) {
  char s[6] = "ab";
  // Utf8AppendChar appends one whole character and returns the byte length; size 6 leaves room for
  // 5, so 'c' no longer fits.
  EXPECT_EQ(Utf8AppendChar(s, "\xE2\x82\xAC", sizeof s), 5u);
  EXPECT_EQ(Utf8AppendChar(s, "c", sizeof s), 5u);  // no room left
  EXPECT_EQ(Bytes(s), "ab\xE2\x82\xAC");

  char t[8] = "x";
  // Utf8AppendChars takes at most the given number of characters and returns the character count
  // of the result. "x" plus two two-byte characters is 3 characters in 5 bytes. A three-byte
  // character does not fit into the 2 free bytes, and "yz" does, giving 5.
  EXPECT_EQ(Utf8AppendChars(t, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", sizeof t, 2), 3u);
  EXPECT_EQ(Bytes(t), "x\xC3\xA9\xC3\xA9");
  EXPECT_EQ(Utf8AppendChars(t, "\xE2\x82\xAC", sizeof t, 5), 3u);  // does not fit whole
  EXPECT_EQ(Utf8AppendChars(t, "yz", sizeof t, 5), 5u);

  char copy[16];
  // The count is in characters: 3 takes 'a', the two-byte character and 'b', and the result is
  // that count.
  EXPECT_EQ(Utf8CopyChars(copy, "a\xC3\xA9" "bc", 3), 3u);
  EXPECT_EQ(Bytes(copy), "a\xC3\xA9" "b");
  EXPECT_EQ(Utf8CopyChars(copy, "a", 5), 1u);
  EXPECT_EQ(Utf8CopyChars(nullptr, "a", 5), 0u);

  char r[] = "a\xC3\xA9\xE2\x82\xAC" "b";
  // Utf8Reverse reverses the order of the first n characters, keeping each character's bytes in
  // order. n = 1 changes nothing, and an n past the end reverses everything.
  Utf8Reverse(r, 3);
  EXPECT_EQ(Bytes(r), "\xE2\x82\xAC\xC3\xA9" "ab");
  Utf8Reverse(r, 1);
  EXPECT_EQ(Bytes(r), "\xE2\x82\xAC\xC3\xA9" "ab");
  char all[] = "x\xC3\xA9";
  Utf8Reverse(all, 10);
  EXPECT_EQ(Bytes(all), "\xC3\xA9x");
}

// ---- Unicode case, class and digits ---------------------------------------

TEST(Utf8Unicode, CaseAndClass) {
  char buffer[5] = {};
  EXPECT_EQ(Utf8CharToLower("\xC3\x89", buffer), 2);  // É
  EXPECT_EQ(Bytes(buffer), "\xC3\xA9");
  EXPECT_EQ(Utf8CharToUpper("\xCE\xB1", buffer), 2);  // α
  EXPECT_EQ(Bytes(buffer), "\xCE\x91");
  // An empty input writes an empty string and returns 0.
  EXPECT_EQ(Utf8CharToUpper("", buffer), 0);
  EXPECT_EQ(Bytes(buffer), "");
  EXPECT_TRUE(Utf8CharIsLower("\xC3\xA9"));
  EXPECT_TRUE(Utf8CharIsUpper("\xCE\x91"));
  EXPECT_TRUE(Utf8CharIsAlpha("\xE3\x81\x82"));  // あ
  EXPECT_FALSE(Utf8CharIsAlpha("1"));
  EXPECT_TRUE(Utf8CharIsDigit("\xD9\xA3"));  // Arabic-Indic three
  EXPECT_TRUE(Utf8CharIsAlnum("\xD9\xA3"));
  EXPECT_FALSE(Utf8CharIsAlnum("-"));
  EXPECT_EQ(Utf8CharDigitValue("\xD9\xA3"), 3);
  // A non-digit has the digit value -1.
  EXPECT_EQ(Utf8CharDigitValue("x"), -1);
  EXPECT_EQ(CodePointToLower(0x391), 0x3B1);
  EXPECT_EQ(CodePointToUpper('q'), 'Q');
  EXPECT_TRUE(CodePointIsLower(0xE9) && CodePointIsUpper(0xC9) && CodePointIsAlpha(0x3042));
  EXPECT_TRUE(CodePointIsDigit(0x663) && CodePointIsAlnum('z') && !CodePointIsAlnum(' '));
}

TEST(Utf8Unicode, DigitsBecomeAscii) {
  char s[] = "\xD9\xA1\xD9\xA2\xD9\xA3 x \xE0\xA5\xAA";  // ١٢٣ x ४
  // Every digit is rewritten in place as its one-byte ASCII form, so the text can only shrink.
  Utf8NormalizeDigits(s);
  EXPECT_EQ(Bytes(s), "123 x 4");
  EXPECT_EQ(Utf8ToInt("\xD9\xA4\xD9\xA2"), 42);
  EXPECT_DOUBLE_EQ(Utf8ToReal("\xD9\xA3.\xD9\xA5"), 3.5);
  EXPECT_EQ(Utf8ToInt(nullptr), 0);
  EXPECT_EQ(Utf8ToReal(nullptr), 0.0);
  MemFailAfter(0);  // no memory for the copy: the text is read as it is
  int32_t value = Utf8ToInt("17");
  MemFailAfter(-1);
  EXPECT_EQ(value, 17);
}

// ---- Collation ------------------------------------------------------------

TEST(Collation, WholeStrings) {
  EXPECT_EQ(CollateCompare("a", "B"), -1);  // not byte order
  EXPECT_EQ(CollateCompare("a", "A"), -1);  // tertiary: case counts
  EXPECT_EQ(CollateCompare("abc", "abc"), 0);
  EXPECT_EQ(CollateCompareNoCase("a", "A"), 0);
  EXPECT_EQ(CollateCompareNoCase("e", "\xC3\xA9"), -1);
  EXPECT_EQ(CollateCompareNoCase("b", "\xC3\xA9"), -1);
  // A null string compares as the empty string.
  EXPECT_EQ(CollateCompare(nullptr, ""), 0);
  EXPECT_EQ(CollateCompare("e\xCC\x81", "\xC3\xA9"), 0);  // normalization: e + acute is é
}

TEST(Collation, OneCharacterIgnoringCase) {
  // Only the first character of each argument is compared.
  EXPECT_EQ(Utf8CharCompareNoCase("\xC3\xA9xyz", "\xC3\x89"), 0);
  EXPECT_EQ(Utf8CharCompareNoCase("a", "b"), -1);
  EXPECT_EQ(Utf8CharCompareNoCase("b", "A"), 1);
  // The empty string sorts before any character, and two nulls are equal.
  EXPECT_EQ(Utf8CharCompareNoCase("", "a"), -1);
  EXPECT_EQ(Utf8CharCompareNoCase(nullptr, nullptr), 0);
  EXPECT_EQ(Utf8CharCompareNoCase("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"), 0);
}

}  // namespace
