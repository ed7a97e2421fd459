// The formatter and its three sinks: strings, the console and channels.
#include "util/print.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "icu_setup.h"
#include "tempdir.h"
#include "util/console.h"
#include "util/encoding.h"
#include "util/memory.h"

namespace {

// StrVPrintfN into a buffer of the given size; the text and the count.
std::string N(uint32_t size, int32_t *count, const char *format, ...) {
  // One byte more than size, filled with '#' so bytes the formatter did not write differ from
  // zero. A size of 0 passes a null buffer.
  std::vector<char> buffer(size + 1, '#');
  va_list args;
  va_start(args, format);
  *count = StrVPrintfN(size ? buffer.data() : nullptr, size, format, args);
  va_end(args);
  return size ? buffer.data() : "";
}

// StrPrintf takes no size, so it formats into an 8192-byte static buffer. Each call checks that
// the returned count matches the text's length before the text is copied out.
template <typename... Args>
std::string P(const char *format, Args... args) {
  static char buffer[8192];
  int32_t count = StrPrintf(buffer, format, args...);
  EXPECT_EQ((size_t)count, strlen(buffer)) << format;
  return buffer;
}

TEST(Print, Conversions) {
  // %5i pads 42 to "   42", %-4u pads 3 on the right to "3   ", and %o gives 8 as "10".
  EXPECT_EQ(P("%d|%5i|%-4u|%x|%X|%o", -7, 42, 3u, 255u, 255u, 8u), "-7|   42|3   |ff|FF|10");
  // %hd keeps 16 bits: 65537 is 0x10001, which prints as 1.
  EXPECT_EQ(P("%lld|%zu|%ld|%hd|%c", -5000000000LL, (size_t)7, 9L, 65537, 'z'), "-5000000000|7|9|1|z");
  EXPECT_EQ(P("%.2f|%e|%g|%Lf", 3.14159, 1.0, 0.5, (long double)2.5), "3.14|1.000000e+00|0.5|2.500000");
  EXPECT_EQ(P("%s and %.3s", "text", "abcdef"), "text and abc");
  EXPECT_EQ(P("100%% sure"), "100% sure");
  EXPECT_EQ(P("%p", (void *)nullptr).empty(), false);
  EXPECT_EQ(P("no conversions"), "no conversions");
}

// The count is what was written, not the full length. In 4 bytes, 12345 becomes "123" plus the
// terminator, so the count is 3. One byte holds only the terminator, so the count is 0.
TEST(Print, BoundedStrings) {
  int32_t count;
  EXPECT_EQ(N(4, &count, "%d", 12345), "123");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(N(1, &count, "abc"), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(N(0, &count, "abc"), "");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(N(6, &count, "ab%scd", "XYZ"), "abXYZ");
  EXPECT_EQ(count, 5);
  EXPECT_EQ(N(8, &count, ""), "");
  EXPECT_EQ(StrPrintf(nullptr, "abc%d", 5), 0);  // a null buffer takes nothing
}

TEST(Print, CutsBetweenCharacters) {
  int32_t count;
  // In UTF-8, "a" and two two-byte characters meet 3 bytes of room. "a" and the first character
  // fit, and the second would need 5 bytes.
  SetEncoding("UTF-8");
  EXPECT_EQ(N(4, &count, "a%s", "\xC3\xA9\xC3\xA9"), "a\xC3\xA9");
  EXPECT_EQ(count, 3);
  // In this two-byte encoding, 2 bytes of room hold "a" and only the lead byte, so the cut comes
  // before the character and the count is 1.
  SetEncoding("JISX0208.ShiftJIS");
  EXPECT_EQ(N(3, &count, "a\x82\xA0"), "a");
  EXPECT_EQ(count, 1);
  // The text ends at the cut: what follows does not fill the room that the
  // character left.
  EXPECT_EQ(N(4, &count, "%s|%s", "ab\x82\xA0", "c"), "ab");
  EXPECT_EQ(count, 2);
  // Restores FrameRoman, the encoding ConsoleTest's TearDown also returns to.
  SetEncoding("FrameRoman");
}

TEST(Print, StarWidthsAndPrecisions) {
  // A negative star width means left-justified with that width: -5 puts 42 in "42   ".
  EXPECT_EQ(P("[%*d]", -5, 42), "[42   ]");
  EXPECT_EQ(P("[%*d]", 5, 42), "[   42]");
  EXPECT_EQ(P("[%.*s]", 2, "abc"), "[ab]");
  EXPECT_EQ(P("[%.*s]", -1, "abc"), "[abc]");  // a negative precision is none
  EXPECT_EQ(P("[%*.*f]", 8, 2, 1.5), "[    1.50]");
}

// Each count store writes only as wide as its length modifier: 3 into a 16-bit slot, 4 into 32
// bits, 4 into one byte. Each neighbouring element keeps its -1.
TEST(Print, CountsAreStored) {
  int16_t shorts[2] = {-1, -1};
  int32_t longs[2] = {-1, -1};
  signed char bytes[2] = {-1, -1};
  EXPECT_EQ(P("abc%hn|%n%hhn", &shorts[0], &longs[0], &bytes[0]), "abc|");
  EXPECT_EQ(shorts[0], 3);
  EXPECT_EQ(shorts[1], -1);  // 16 bits and no more
  EXPECT_EQ(longs[0], 4);
  EXPECT_EQ(longs[1], -1);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], -1);
}

TEST(Print, NullStringsAndPercent) {
  // A null %s prints as empty, still padded to its width.
  EXPECT_EQ(P("[%s]", (const char *)nullptr), "[]");
  EXPECT_EQ(P("[%4s]", (const char *)nullptr), "[    ]");
  EXPECT_EQ(P("%5%%d", 7), "%7");  // "%5%" takes no argument
  EXPECT_EQ(P("100%"), "100%");    // cut off by the end
  EXPECT_EQ(P("a%-5"), "a%-5");
  // A null format gives 0. With a buffer it leaves an empty string there.
  EXPECT_EQ(StrPrintf(nullptr, nullptr), 0);
  char buffer[4] = "xyz";
  EXPECT_EQ(StrPrintf(buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "");
}

// %C takes one whole character from a string. In UTF-8 that is both bytes, and a width of 3 adds
// one space, so the width counts bytes.
TEST(Print, CharacterConversion) {
  const char *e = "\xC3\xA9";
  SetEncoding("UTF-8");
  EXPECT_EQ(P("[%C]", e), "[\xC3\xA9]");
  EXPECT_EQ(P("[%3C]", e), "[ \xC3\xA9]");
  EXPECT_EQ(P("[%C]", "\xE2"), "[\xE2]");  // never past the terminator
  EXPECT_EQ(P("[%C]", (const char *)nullptr), "[]");
  SetEncoding("FrameRoman");
  EXPECT_EQ(P("[%C]", e), "[]");
}

TEST(Print, LongOutputGrowsTheBuffer) {
  std::string thousand(1000, 's');
  EXPECT_EQ(P("<%s>", thousand.c_str()), "<" + thousand + ">");
  // Long results, a 1000-byte string and widths of 300 and 600, come through whole.
  EXPECT_EQ(P("%300d", 1), std::string(299, ' ') + "1");
  EXPECT_EQ(P("%-600s|", "x"), "x" + std::string(599, ' ') + "|");
  char buffer[16];
  // Makes the next allocation fail. The output then stops at "ab", the part formatted before the
  // buffer had to grow, and the count is 2.
  MemFailAfter(0);
  EXPECT_EQ(StrPrintf(buffer, "ab%s%d", thousand.c_str(), 5), 2);  // stops where growth failed
  MemFailAfter(-1);
  EXPECT_STREQ(buffer, "ab");
}

// A width of 400 digits cannot be formatted, so the directive prints as written, yet its argument
// is still consumed and the next %d gets 2.
TEST(Print, UnformattableDirectivesPrintAsTheyStand) {
  std::string wide = "%" + std::string(400, '1') + "d";
  EXPECT_EQ(P((wide + "|%d").c_str(), 1, 2), wide + "|2");  // its argument is taken
  EXPECT_EQ(P("%yd|%d", 1, 2), "%yd|2");
  EXPECT_EQ(P("%ls|%s", "a", "b"), "%ls|b");
  std::string starred = "%*" + std::string(330, '0') + "d";
  // The star takes 5 and the d takes 1, so "|%d" gets 2.
  EXPECT_EQ(P((starred + "|%d").c_str(), 5, 1, 2), starred + "|2");  // "*" and "d" taken
  // Here the directive prints nothing at all, and its argument is still consumed.
  EXPECT_EQ(P("%99999999999d|%d", 1, 2), "|2");  // a width the C library refuses prints nothing
}

// ---- The console ----------------------------------------------------------------

std::vector<std::string> consoleCalls;
// Keeps each text passed to the console, one entry per call.
void Record(const char *utf8) { consoleCalls.push_back(utf8); }

// Routes console output to Record for each test and restores the previous handler afterwards.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = ConsoleHandler;
    ConsoleHandler = Record;
    consoleCalls.clear();
    SetEncoding("UTF-8");  // the console then takes the bytes as they are
  }
  void TearDown() override {
    ConsoleHandler = previous;
    SetEncoding("FrameRoman");
  }
  std::vector<size_t> Sizes() {
    std::vector<size_t> sizes;
    for (const std::string &call : consoleCalls) sizes.push_back(call.size());
    return sizes;
  }
  ConsoleHandlerFn previous;
};

// 600 literal bytes before a directive reach the console in pieces of at most 255 (255, 255, 90),
// then the formatted "5" arrives on its own. The total returned is 601.
TEST_F(ConsoleTest, LiteralTextInChunks) {
  std::string text(600, 'L');
  EXPECT_EQ(ChannelPrintf(nullptr, (text + "%d").c_str(), 5), 601);
  EXPECT_EQ(Sizes(), (std::vector<size_t>{255, 255, 90, 1}));
  EXPECT_EQ(consoleCalls[0] + consoleCalls[1] + consoleCalls[2], text);
  EXPECT_EQ(consoleCalls[3], "5");
}

// Here a 600-byte literal after the directive and a 600-byte %s result each arrive in a single
// call.
TEST_F(ConsoleTest, WholePiecesInOneCall) {
  std::string text(600, 'L');
  ChannelPrintf(nullptr, ("%d" + text).c_str(), 5);
  EXPECT_EQ(Sizes(), (std::vector<size_t>{1, 600}));
  consoleCalls.clear();
  ChannelPrintf(nullptr, "%s!", text.c_str());
  EXPECT_EQ(Sizes(), (std::vector<size_t>{600, 1}));
}

// 300 two-byte characters split into 254-byte pieces, one less than 255, so no character is cut:
// 254 + 254 + 92 = 600.
TEST_F(ConsoleTest, ChunksNeverSplitACharacter) {
  std::string text;
  for (int i = 0; i < 300; i++) text += "\xC3\xA9";
  ChannelPrintf(nullptr, (text + "%d").c_str(), 5);
  EXPECT_EQ(Sizes(), (std::vector<size_t>{254, 254, 92, 1}));
}

// ---- Channels ---------------------------------------------------------------------

class ChannelPrintTest : public ::testing::Test {
 protected:
  // Opens out.txt in the temporary directory from its Windows-form path. The path object is freed
  // once the channel is open.
  Channel *Open(const char *mode) {
    Path *path = PathFromPlatformString(dir.Windows("out.txt").c_str());
    Channel *channel = ChannelOpen(path, mode);
    PathFree(path);
    return channel;
  }
  std::string Contents() {
    std::ifstream in(dir.Native("out.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempDirectory dir;
};

// The count is bytes written: "x=42\n" is 5.
TEST_F(ChannelPrintTest, Printf) {
  Channel *channel = Open("w");
  EXPECT_EQ(ChannelPrintf(channel, "%s=%d\n", "x", 42), 5);
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf8, CodeUtf8, channel, "%c", 'y'), 1);
  ChannelClose(channel);
  EXPECT_EQ(Contents(), "x=42\ny");
  channel = Open("r");
  // A channel opened with "r" accepts nothing and returns 0.
  EXPECT_EQ(ChannelPrintf(channel, "abc"), 0);  // not writable: nothing accepted
  ChannelClose(channel);
}

// A UTF-8 source converted to UTF-16: "A5" and one two-byte character give 3 units, which become 6
// bytes in the file, low byte first.
TEST_F(ChannelPrintTest, Utf16Output) {
  UseBuiltIcuData();
  Channel *channel = Open("w");
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf16, CodeUtf8, channel, "A%d\xC3\xA9", 5), 3);
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf16, CodeUtf8, channel, ""), 0);
  ChannelClose(channel);
  EXPECT_EQ(Contents(), std::string("A\0" "5\0" "\xE9\0", 6));
}

// Formatted bytes taken as UTF-16 end at the terminator, or at the zero
// byte after it for an odd count: nothing past the formatted text is read.
TEST_F(ChannelPrintTest, Utf16SourceIsReadNoFurtherThanTheFormattedText) {
  std::string text(2000, 'a');
  Channel *channel = Open("w");
  // "abc" plus its terminator is 4 bytes, which is 2 units. "de" is 1 unit. The 2000-byte text
  // yields only 512 units, 1023 'a' bytes and a closing zero.
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf16, CodeUtf16, channel, "%s", "abc"), 2);
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf16, CodeUtf16, channel, "%s", "de"), 1);
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf16, CodeUtf16, channel, "%s", text.c_str()), 512);
  ChannelClose(channel);
  EXPECT_EQ(Contents(), std::string("abc\0de", 6) + std::string(1023, 'a') + std::string(1, '\0'));
}

TEST_F(ChannelPrintTest, Utf16TextIsAtMost1023Bytes) {
  UseBuiltIcuData();
  std::string text(2000, 'a');
  Channel *channel = Open("w");
  // Converted from UTF-8, the 2000 characters are cut to 1023 units, which is 2046 bytes in the
  // file.
  EXPECT_EQ(ChannelPrintfEncoded(CodeUtf16, CodeUtf8, channel, "%s", text.c_str()), 1023);
  ChannelClose(channel);
  EXPECT_EQ(Contents().size(), 2046u);
}

}  // namespace
