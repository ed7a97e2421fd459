/*
 * Checks conversion between Windows-style and native paths. PlatformNativePath maps drive Z, in
 * either case, to the root and backslashes to slashes, leaving other drive letters and relative
 * paths as they are. PlatformWindowsPath does the reverse for absolute paths. Both return the
 * length written, cut the result to fit the buffer with a terminator, and return 0 for null input.
 */
#include "platform/nativepath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NativePath, DriveZIsTheRoot) {
  // "Z:" with nothing after it is left as it is; only Z: followed by a separator becomes the root.
  struct Case {
    const char *windows, *native;
  } cases[] = {{"Z:\\usr\\share\\fm\\icu_data", "/usr/share/fm/icu_data"},
               {"z:/tmp/book/a.fm", "/tmp/book/a.fm"},
               {"Z:\\", "/"},
               {"C:\\Program Files\\x", "C:/Program Files/x"},  // another drive keeps its letter
               {"relative\\dir", "relative/dir"},
               {"Z:", "Z:"},
               {"", ""}};
  for (const Case &c : cases) {
    char buffer[64];
    EXPECT_EQ(PlatformNativePath(c.windows, buffer, sizeof buffer), std::string(c.native).size());
    EXPECT_STREQ(buffer, c.native) << c.windows;
  }
}

TEST(NativePath, BoundedAndNullSafe) {
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  // A 5-byte buffer takes "/abc" and a terminator, and the return is the cut length 4, not the
  // full length.
  EXPECT_EQ(PlatformNativePath("Z:\\abcdef", buffer, sizeof buffer), 4u);
  EXPECT_STREQ(buffer, "/abc");
  // Null input writes an empty string.
  EXPECT_EQ(PlatformNativePath(nullptr, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'x';
  // A size of zero leaves the buffer untouched.
  EXPECT_EQ(PlatformNativePath("Z:\\a", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], 'x');
  // A null buffer is refused with 0.
  EXPECT_EQ(PlatformNativePath("Z:\\a", nullptr, 8), 0u);
}

}  // namespace

namespace {

TEST(NativePath, WindowsFormOfNativePaths) {
  struct Case {
    const char *native, *windows;
  } cases[] = {{"/tmp/a.fm", "Z:\\tmp\\a.fm"}, {"/", "Z:\\"}, {"rel/dir", "rel\\dir"}, {"", ""}};
  for (const Case &c : cases) {
    char buffer[64];
    EXPECT_EQ(PlatformWindowsPath(c.native, buffer, sizeof buffer), std::string(c.windows).size());
    EXPECT_STREQ(buffer, c.windows) << c.native;
  }
  char small[4];
  // Four bytes hold "Z:\" and the terminator, so the return is 3.
  EXPECT_EQ(PlatformWindowsPath("/abc", small, sizeof small), 3u);
  EXPECT_STREQ(small, "Z:\\");  // cut, never overrun
  EXPECT_EQ(PlatformWindowsPath(nullptr, small, sizeof small), 0u);
}

}  // namespace
