// The UTF-8 code page of the Win32 stand-in.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sizes the result first: a call with a null buffer and zero size returns the number of UTF-16
// units needed, and a second call fills a string of that length. A zero count, from empty input or
// a failed call, skips the second call, so the empty string's buffer is never written. The length
// is passed explicitly, so no terminator is counted or stored.
std::u16string ToWide(const std::string &s, DWORD flags = 0) {
  int n = MultiByteToWideChar(CP_UTF8, flags, s.data(), (int)s.size(), nullptr, 0);
  std::u16string out(n, u'\0');
  if (n) MultiByteToWideChar(CP_UTF8, flags, s.data(), (int)s.size(), &out[0], n);
  return out;
}

// Uses the same two-call pattern as ToWide, in the other direction.
std::string ToUtf8(const std::u16string &s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  if (n) WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), &out[0], n, nullptr, nullptr);
  return out;
}

TEST(CodePage, RoundTrips) {
  const std::string texts[] = {"plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80"};
  for (const std::string &text : texts) EXPECT_EQ(ToUtf8(ToWide(text)), text);
  // U+1F600 lies above U+FFFF, so its four UTF-8 bytes become two UTF-16 units.
  EXPECT_EQ(ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");  // a surrogate pair
}

TEST(CodePage, MalformedInputBecomesReplacement) {
  EXPECT_EQ(ToWide("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(ToWide("\xC0\x80"), u"\uFFFD\uFFFD");       // overlong
  EXPECT_EQ(ToWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
  EXPECT_EQ(ToWide("\xE2\x82"), u"\uFFFD");             // cut short
  EXPECT_EQ(ToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");  // an unpaired surrogate
  // With MB_ERR_INVALID_CHARS the call returns 0 instead of substituting U+FFFD, and the reason is
  // left for GetLastError.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, LengthsAndBuffers) {
  WCHAR units[4];
  // A length of -1 means the input ends at its terminator, which is converted and counted: 3
  // letters plus 1.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);  // with the terminator
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, units, 4), 4);
  EXPECT_EQ(units[3], 0);
  // "abcd" with its terminator needs 5 units, one more than the buffer holds.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", -1, units, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, units, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, units, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(437, 0, "abc", -1, units, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 1, "abc", -1, units, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  char bytes[2];
  // é needs two UTF-8 bytes, and the terminator a third, so a 2-byte buffer is too small.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  BOOL used;
  // For CP_UTF8 a non-null used-default pointer is rejected, even though the text itself would
  // fit.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, bytes, 2, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, AnsiIsWindows1252) {
  WCHAR units[8];
  // 0x81 has no character in windows-1252 and comes back as U+0081.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80\xE9\x81", 3, units, 8), 3);
  EXPECT_EQ(std::u16string(units, 3), u"\u20AC\u00E9\u0081");
  char bytes[8];
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u20AC\u00E9", 2, bytes, 8, nullptr, &used), 2);
  EXPECT_EQ(std::string(bytes, 2), "\x80\xE9");
  EXPECT_FALSE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u0391", 2, bytes, 8, nullptr, &used), 2);
  EXPECT_EQ(std::string(bytes, 2), "a?");  // no alpha in windows-1252
  EXPECT_TRUE(used);
  // A default character passed in replaces the '?' used above.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u0391", 1, bytes, 8, "_", nullptr), 1);
  EXPECT_EQ(bytes[0], '_');
}

}  // namespace
