// URL spellings of paths and the Net... wrappers around NetLib.
#include <gtest/gtest.h>

#include <string>

#include "tempdir.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/netlib.h"
#include "util/path.h"
#include "util/str.h"

namespace {

// Turns an owned C string into a std::string and frees it; null becomes "<null>" so that null
// results compare like text.
std::string Take(char *s) {
  std::string text = s ? s : "<null>";
  MemFree(s);
  return text;
}

// kind is passed unchanged as the path-kind argument of the call under test.
struct Case {
  const char *input;
  int kind;
  const char *expected;
};

TEST(Url, Escape) {
  EXPECT_EQ(Take(UrlEscape("a b#")), "a%20b%23");
  EXPECT_EQ(Take(UrlEscape("<>[\\]^`{|}~%")), "%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%7E%25");
  // Control bytes are escaped, while '/', ':', '?', '&' and bytes from 0x7F up are copied as they
  // are.
  EXPECT_EQ(Take(UrlEscape("\x01\x1F/:?&\x7F\x80\xFF")), "%01%1F/:?&\x7F\x80\xFF");
  // Empty input gives null, the same as null input.
  EXPECT_EQ(Take(UrlEscape("")), "<null>");
  EXPECT_EQ(Take(UrlEscape(nullptr)), "<null>");
}

TEST(Url, Unescape) {
  EXPECT_EQ(Take(UrlUnescape("a%20b")), "a b");
  // Hex digits decode in either case: both %4a and %4A become "J".
  EXPECT_EQ(Take(UrlUnescape("%4a%4A")), "JJ");
  EXPECT_EQ(Take(UrlUnescape("100%")), "100%");  // never read past the end
  EXPECT_EQ(Take(UrlUnescape("%4")), "%4");
  EXPECT_EQ(Take(UrlUnescape("a%00b")), "a%00b");  // would cut the string
  EXPECT_EQ(Take(UrlUnescape("a%/@b")), "a%/@b");  // unchecked digits that also come to 0
  EXPECT_EQ(Take(UrlUnescape("%zz")), "S");        // other unchecked digits still decode
  EXPECT_EQ(Take(UrlUnescape(nullptr)), "<null>");

  // UrlDecodeToPath works in place and turns '/' into '\\'. Unlike UrlUnescape it leaves "%zz"
  // undecoded; it keeps "%00" and short escapes too.
  const Case decodes[] = {{"a%20b/c", 0, "a b\\c"}, {"%zz", 0, "%zz"}, {"x%2", 0, "x%2"},
                          {"%41", 0, "A"},          {"a%00b", 0, "a%00b"}};
  for (const Case &c : decodes) {
    char buffer[32];
    // Every input fits the buffer, and decoding never makes it longer.
    StrCopy(buffer, c.input);
    UrlDecodeToPath(buffer);
    EXPECT_STREQ(buffer, c.expected) << c.input;
  }
}

TEST(Url, FileUrlToPath) {
  // One, two or three slashes before a drive all give the drive path. Four or five slashes, or a
  // host name, give a UNC path. With kind 2 the slash form is kept, leading slash included. A
  // non-file URL passes through, and a relative file URL or a plain path gives null.
  const Case cases[] = {
      {"file:///C:/a%20b.fm", 0, "C:\\a b.fm"},
      {"file://C:/x", 0, "C:\\x"},
      {"file:C:/x", 0, "C:\\x"},
      {"FILE:///c:/x", 4, "c:\\x"},
      {"file:///C:/x", 2, "/C:/x"},
      {"file:////srv/x", 0, "\\\\srv\\x"},
      {"file://///srv/x", 0, "\\\\srv\\x"},
      {"file://srv/x", 0, "\\\\srv\\x"},
      {"file:///home/x", 0, "/home/x"},
      {"file:/home/x", 0, "/home/x"},
      {"http://h/x", 0, "http://h/x"},
      {"file:a/b", 0, nullptr},
      {"C:\\x", 0, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Take(FileUrlToPath(c.input, c.kind)), c.expected ? c.expected : "<null>") << c.input;
  EXPECT_EQ(Take(FileUrlToPath(nullptr, 0)), "<null>");
}

TEST(Url, PathToFileUrl) {
  // A drive path gets three slashes and a UNC path four; '%' is escaped as %25, other schemes pass
  // through, and an empty path gives null.
  const Case cases[] = {
      {"C:\\a b.fm", 0, "file:///C:/a%20b.fm"},
      {"\\\\srv\\x", 0, "file:////srv/x"},
      {"/home/x", 2, "file:///home/x"},
      {"C:\\100%", 4, "file:///C:/100%25"},
      {"http://h/x", 0, "http://h/x"},
      {"dctm://r/1", 0, "dctm://r/1"},
      {"", 0, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Take(PathToFileUrl(c.input, c.kind)), c.expected ? c.expected : "<null>") << c.input;
  // Space and '#' must be escaped on the way out and restored on the way back, so each path reads
  // back as itself.
  const char *trips[] = {"C:\\a b\\#1.fm", "\\\\srv\\share\\x y"};
  for (const char *path : trips) {
    char *url = PathToFileUrl(path, 0);
    EXPECT_EQ(Take(FileUrlToPath(url, 0)), path);
    // Take frees only the converted path, so the URL is freed here.
    MemFree(url);
  }
}

TEST(Url, UrlPaths) {
  // With kind 3 the separators are colons: ":a:b" becomes "a/b", and a leading "::" becomes "../".
  const Case cases[] = {
      {"a\\b c", 0, "a/b%20c"},
      {"abc d", 0, "abc d"},  // no separator: a plain copy
      {":a:b", 3, "a/b"},
      {"::a:b c", 3, "../a/b%20c"},
      {"a\\b", 2, "a\\b"},
      {"http://h/a\\b", 0, "http://h/a\\b"},
      {"", 0, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Take(PathToUrlPath(c.input, c.kind)), c.expected ? c.expected : "<null>") << c.input;
  EXPECT_EQ(Take(PathToUrlPath(nullptr, 2)), "<null>");
  EXPECT_EQ(Take(UrlPathToPlatformPath("a/b%20c")), "a\\b c");
  // With no slash there is nothing to convert, so "a%20c" stays escaped, just as "abc d" is copied
  // unescaped above.
  EXPECT_EQ(Take(UrlPathToPlatformPath("a%20c")), "a%20c");
  EXPECT_EQ(Take(UrlPathToPlatformPath("http://h/a%20b")), "http://h/a%20b");
}

// A trail byte 5C of a double-byte character is no separator: a name of one
// such character is copied as it is, and a path reads back as itself.
TEST(Url, UrlPathsOfDoubleByteNames) {
  const struct {
    const char *encoding, *name;
  } cases[] = {{"JISX0208.ShiftJIS", "\x95\x5C"}, {"BIG5", "\xA5\x5C"}, {"GB2312-80.EUC", "\x81\x5C"}};
  for (const auto &c : cases) {
    SetEncoding(c.encoding);
    EXPECT_EQ(Take(PathToUrlPath(c.name, 0)), c.name) << c.encoding;
    const std::string path = std::string("a\\") + c.name + "\\b";
    char *url = PathToUrlPath(path.c_str(), 0);
    // Inside a longer path the trail byte is written as %5C after the lead byte, so reading it
    // back cannot take it for a separator.
    EXPECT_EQ(std::string(url), std::string("a/") + c.name[0] + "%5C/b") << c.encoding;
    EXPECT_EQ(Take(UrlPathToPlatformPath(url)), path) << c.encoding;
    MemFree(url);
  }
  // The default encoding is put back for the tests that follow.
  SetEncoding("FrameRoman");
}

TEST(Url, EitherWay) {
  // PathToUrl gives a file URL for an absolute path and a URL path for a relative one; the same
  // holds with the slash kind.
  EXPECT_EQ(Take(PathToUrl("C:\\x y")), "file:///C:/x%20y");
  EXPECT_EQ(Take(PathToUrl("a\\b")), "a/b");
  EXPECT_EQ(Take(PathToUrl("/a/b", PathKindSlash)), "file:///a/b");
  EXPECT_EQ(Take(PathToUrl("a/b", PathKindSlash)), "a/b");
  EXPECT_EQ(Take(PathToUrl("Disk:a", PathKindColon)), "file:///Disk/a");
  EXPECT_EQ(Take(UrlToPath("file:///C:/x%20y")), "C:\\x y");
  EXPECT_EQ(Take(UrlToPath("a/b%20c")), "a\\b c");
}

TEST(Net, Wrappers) {
  // out and error start with values the wrappers never leave in place, so the checks show that
  // each call writes them.
  char *out = reinterpret_cast<char *>(1);
  int error = 5;
  EXPECT_EQ(NetOpenToCache("http://h/a.fm", &out, &error, 0), 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(error, NetLibErrorNotCached);  // the open failed, and so did the cache
  // A plain path fails too, but its error code is 0.
  EXPECT_EQ(NetOpenToCache("C:\\a.fm", &out, &error, 1), 1);
  EXPECT_EQ(error, 0);
  // A null error pointer is accepted.
  EXPECT_EQ(NetOpenToCache(nullptr, &out, nullptr, 0), 1);

  EXPECT_EQ(NetStat("http://h/a.fm", 0), 1);
  EXPECT_EQ(NetStat("C:\\a.fm", 0), 1);
  EXPECT_EQ(NetSave("C:\\a.fm"), 0);
  EXPECT_EQ(NetSave(nullptr), 0);
  EXPECT_EQ(NetSave("http://h/a.fm"), 1);
  EXPECT_EQ(NetLastError(), NetErrorOther);  // NetLib's offline code is above 19
  EXPECT_EQ(NetPut("C:\\a.fm", "C:\\b"), 0);
  EXPECT_EQ(NetPut("http://h/a.fm", "C:\\b"), 1);
  EXPECT_EQ(NetUploadFolder(nullptr, "C:\\b"), 0);
  EXPECT_EQ(NetUploadFolder("ftp://h/d", "C:\\b"), 1);

  EXPECT_EQ(NetQueryCacheForPath("http://h/a.fm", &out), 1);
  EXPECT_EQ(NetLastError(), NetLibErrorNotCached);  // codes below 20 pass through
  EXPECT_EQ(NetQueryCacheForUrl("C:\\a.fm", &out), 1);
  EXPECT_EQ(NetQueryCacheForUrl(nullptr, &out), 1);

  // 0 is success here, and the result string belongs to the caller.
  EXPECT_EQ(NetAbsoluteUrl("http://h/d/", "../x.fm", &out), 0);
  EXPECT_EQ(Take(out), "http://h/x.fm");
  EXPECT_EQ(NetAbsoluteUrl("C:\\d", "x.fm", &out), 1);
  // On failure out is set to null rather than left as it was.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(NetRelativeUrl("http://h/d/x.fm", "http://h/d/y.fm", &out), 0);
  EXPECT_EQ(Take(out), "x.fm");
  EXPECT_EQ(NetRelativeUrl("http://h/d/x.fm", "C:\\y.fm", &out), 1);
  EXPECT_EQ(NetCleanUrl("HTTP://H/./a", &out), 0);
  EXPECT_EQ(Take(out), "http://h/a");
  EXPECT_EQ(NetCleanUrl("C:\\a", &out), 1);

  // The temporary directory also sets TMP, and the cache file for a URL must lie under it;
  // rfind(..., 0) checks that the Windows form is a prefix.
  TempDirectory dir;
  EXPECT_EQ(NetGetCacheFile("http://h/new.fm", &out), 0);
  EXPECT_EQ(Take(out).rfind(dir.Windows(), 0), 0u);
  EXPECT_EQ(NetGetCacheFile("C:\\new.fm", &out), 1);
}

TEST(Net, AllocationFailureGivesNoString) {
  char *out = reinterpret_cast<char *>(1);
  MemFailAfter(1);  // NetLib's own string succeeds, the copy does not
  EXPECT_EQ(NetAbsoluteUrl("http://h/d/", "x", &out), 1);
  MemFailAfter(-1);
  // Even though NetLib's own string was made, the caller gets null, not a partial result.
  EXPECT_EQ(out, nullptr);
}

}  // namespace
