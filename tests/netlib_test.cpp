// The NetLib stand-in: which names are network resources, the transfers that
// fail without a network, and URL building on the strings alone.
#include "util/netlib.h"

#include <gtest/gtest.h>

#include <string>

#include "tempdir.h"

namespace {

// The string a call handed out, released the NetLib way; "<fail>" on failure.
template <typename Call>
std::string Out(Call call) {
  // The output starts as a non-null value that is never dereferenced, so a failing call is seen to
  // write nullptr rather than leave the output alone.
  char *out = reinterpret_cast<char *>(1);
  int result = call(&out);
  // A nonzero result means the call failed.
  if (result) {
    EXPECT_EQ(out, nullptr);
    return "<fail>";
  }
  std::string s = out;
  // The text is copied into s before NetLibFree releases the library's allocation.
  NetLibFree(out);
  return s;
}

TEST(NetLib, NetworkNames) {
  const char *network[] = {"http://h/a.fm", "HTTPS://h", "ftp://x/y", "dctm://repo/1", "svn+ssh://h/"};
  const char *local[] = {"file:///C:/a.fm", "FILE://x", "C:\\a.fm", "C://x", "\\\\srv\\x",
                         "/home/a", "a.fm", "http:/h", "mailto:x@y", "", "1a://h"};
  // Zero means a network name: a scheme of letters, which may contain + as in svn+ssh, followed by
  // :// in any case. File URLs, one-letter schemes such as C:, UNC and plain paths, a single
  // slash, a scheme without //, the empty string and a scheme that starts with a digit are all
  // local.
  for (const char *name : network) EXPECT_EQ(NetLibIsNetFile(name), 0) << name;
  for (const char *name : local) EXPECT_NE(NetLibIsNetFile(name), 0) << name;
  EXPECT_NE(NetLibIsNetFile(nullptr), 0);
}

TEST(NetLib, TransfersFailWithoutANetwork) {
  const char *url = "http://h/a.fm";
  // Without a network, each transfer returns 1 and the last error reads offline.
  EXPECT_EQ(NetLibStat(url, NetLibModeDirectory), 1);
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorOffline);
  EXPECT_EQ(Out([&](char **out) { return NetLibOpen(url, 0, out); }), "<fail>");
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorOffline);
  EXPECT_EQ(NetLibSave(url, 0), 1);
  EXPECT_EQ(NetLibPut(url, "C:\\a.fm"), 1);
  EXPECT_EQ(NetLibUploadFolder(url, "C:\\docs"), 1);
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorOffline);
  // A cache lookup for a URL reports NotCached rather than offline, because it fails before any
  // transfer.
  EXPECT_EQ(Out([&](char **out) { return NetLibQueryCacheForPath(url, out); }), "<fail>");
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorNotCached);
  EXPECT_EQ(Out([&](char **out) { return NetLibQueryCacheForURL("C:\\a", out); }), "<fail>");
  // A local file name is refused as not being a network name.
  EXPECT_EQ(NetLibSave("C:\\a.fm", 0), 1);
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorNotNetwork);
  // A null name is an argument error.
  EXPECT_EQ(NetLibStat(nullptr, 0), 1);
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorArgument);
}

TEST(NetLib, AFreshCacheFileLiesInTheTemporaryDirectory) {
  TempDirectory dir;
  std::string cache = Out([](char **out) { return NetLibGetCacheFile("http://h/new.fm", out); });
  // rfind with position 0 tests for a prefix: the cache name begins with the temporary directory's
  // Windows form followed by \NLC.
  EXPECT_EQ(cache.rfind(dir.Windows() + "\\NLC", 0), 0u) << cache;
  EXPECT_EQ(NetLibGetLastError(), NetLibErrorNone);
  // Exactly one file exists in the directory afterwards, so the call created the cache file rather
  // than only naming it.
  EXPECT_EQ(dir.Count(), 1);
  // A local name has no cache file.
  EXPECT_EQ(Out([](char **out) { return NetLibGetCacheFile("C:\\new.fm", out); }), "<fail>");
}

struct UrlCase {
  const char *base, *relative, *expected;
};

TEST(NetLib, AbsoluteUrls) {
  // The last segment of the base is dropped and dot segments are removed; ".." past the root stops
  // at the root; "//" replaces the host; a new query replaces the old one and drops the fragment;
  // an empty reference drops the fragment; an absolute reference is only cleaned; a base that is
  // not a URL fails.
  const UrlCase cases[] = {
      {"http://h/docs/", "a.fm", "http://h/docs/a.fm"},
      {"http://h/docs/b.fm", "a.fm", "http://h/docs/a.fm"},
      {"http://h/docs/sub/", "../a.fm", "http://h/docs/a.fm"},
      {"http://h/docs/", "./x/./y/../z", "http://h/docs/x/z"},
      {"http://h/docs/", "../../../a", "http://h/a"},
      {"http://h/docs/", "/root.fm", "http://h/root.fm"},
      {"http://h/docs/", "//other/x", "http://other/x"},
      {"http://h", "a.fm", "http://h/a.fm"},
      {"http://h/d/x?q=1#f", "?r", "http://h/d/x?r"},
      {"http://h/d/x#f", "#g", "http://h/d/x#g"},
      {"http://h/d/x#f", "", "http://h/d/x"},
      {"http://h/d/", "ftp://o/./p", "ftp://o/p"},
      {"http://h/d/", "..", "http://h/"},
      {"C:\\docs", "a.fm", "<fail>"},
  };
  for (const UrlCase &c : cases)
    EXPECT_EQ(Out([&](char **out) { return NetLibGetAbsoluteURL(c.base, c.relative, out); }),
              c.expected)
        << c.base << " + " << c.relative;
}

TEST(NetLib, RelativeUrls) {
  // Scheme and host compare without case, and a different host or a base that is not a URL fails.
  // From docs/x/ up to the root is two levels, hence "../../"; the base's own directory gives
  // "./".
  const UrlCase cases[] = {
      // name, base, result
      {"http://h/docs/a.fm", "http://h/docs/b.fm", "a.fm"},
      {"http://h/docs/sub/a.fm", "http://h/docs/b.fm", "sub/a.fm"},
      {"http://h/a.fm", "http://h/docs/x/b.fm", "../../a.fm"},
      {"http://h/docs/", "http://h/docs/b.fm", "./"},
      {"HTTP://H/x/a.fm", "http://h/x/b", "a.fm"},
      {"http://h/a.fm", "http://other/b.fm", "<fail>"},
      {"http://h/a.fm", "C:\\b.fm", "<fail>"},
  };
  for (const UrlCase &c : cases)
    EXPECT_EQ(Out([&](char **out) { return NetLibGetRelativeURL(c.base, c.relative, out); }),
              c.expected)
        << c.base << " from " << c.relative;
}

TEST(NetLib, CleanUrls) {
  // Scheme and host are lowered while the path keeps its case, and /A/./B/../C becomes /A/C.
  EXPECT_EQ(Out([](char **out) { return NetLibCleanURL("HTTP://Host.COM/A/./B/../C", out); }),
            "http://host.com/A/C");
  EXPECT_EQ(Out([](char **out) { return NetLibCleanURL("C:\\x", out); }), "<fail>");
}

}  // namespace
