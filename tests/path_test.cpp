// Path objects and path strings: resolution, device-independent paths,
// splitting, relative paths, predicates and the syntax guess.
#include "util/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tempdir.h"
#include "util/encoding.h"
#include "util/hosterror.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

struct Case {
  const char *input, *base, *expected;  // expected null: the call fails
};

// Runs PathResolve in place on a copy in a PathBufferSize buffer and returns whatever the buffer
// then holds, success or not; the status goes to *result.
std::string Resolved(const char *s, const char *base, int *result) {
  char buffer[PathBufferSize];
  StrCopy(buffer, s);
  *result = PathResolve(buffer, base);
  return buffer;
}

TEST(PathResolve, Normalises) {
  // "." components go, ".." removes the component before it but never climbs above a root, and
  // surplus ".." stays in a relative path; repeated separators collapse, except the leading pair
  // of a UNC name, and a mixed path takes the style of its first separator, so "C:/a/./b\c"
  // becomes "C:/a/b/c".
  const Case cases[] = {
      {"C:\\a\\.\\b\\..\\c", nullptr, "C:\\a\\c"},
      {"C:\\a\\\\b\\\\\\c", nullptr, "C:\\a\\b\\c"},
      {"\\\\srv\\share\\\\x", nullptr, "\\\\srv\\share\\x"},
      {"\\\\srv\\..\\..\\x", nullptr, "\\\\x"},
      {"//x//y", nullptr, "/x/y"},
      {"C:/a/./b\\c", nullptr, "C:/a/b/c"},
      {"C:\\..\\..\\x", nullptr, "C:\\x"},
      {"C:a\\..", nullptr, "C:"},
      {"a\\..\\..\\x", nullptr, "..\\x"},
      {"..\\..\\x", nullptr, "..\\..\\x"},
      {"C:\\docs\\", nullptr, "C:\\docs\\"},
      {"x.fm", "C:\\docs", "C:\\docs\\x.fm"},
      {"x.fm", "C:\\docs\\", "C:\\docs\\x.fm"},
      {"..\\x.fm", "C:\\docs\\sub", "C:\\docs\\x.fm"},
      {"D:\\x.fm", "C:\\docs", "D:\\x.fm"},
      {"\\x.fm", "C:\\docs", "\\x.fm"},
      {"http://h/a/../b", "C:\\docs", "http://h/a/../b"},
      {"x.fm", "http://h/docs", "http://h/docs/x.fm"},
      {"sub\\..\\x.fm", "http://h/docs/", "http://h/docs/x.fm"},
      // A first component shaped like a drive keeps the "." that makes it none.
      {".\\a:b\\x", nullptr, ".\\a:b\\x"},
      {"y\\..\\a:b", nullptr, ".\\a:b"},
  };
  // A relative input joins the base with exactly one separator, whether or not the base ends in
  // one; a drive or rooted input ignores the base, a URL input is left untouched, and a URL base
  // is joined with "/" after normalising.
  for (const Case &c : cases) {
    int result;
    EXPECT_EQ(Resolved(c.input, c.base, &result), c.expected) << c.input << " in " << (c.base ? c.base : "-");
    EXPECT_EQ(result, 0);
  }
}

// Base plus name exceed 4200 characters; PathResolve then returns -1 and leaves the buffer as it
// was.
TEST(PathResolve, TooLongFails) {
  std::string base = "C:\\" + std::string(4000, 'd');
  std::string name(200, 'n');
  int result;
  EXPECT_EQ(Resolved(name.c_str(), base.c_str(), &result), name);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(PathResolve(nullptr, nullptr), -1);
}

TEST(PathResolve, VariablesAreExpanded) {
  // An empty value removes the variable, so QUILLON_UNSET is not set for these cases.
  _putenv_s("QUILLON_TEST_DIR", "C:\\env");
  _putenv_s("QUILLON_UNSET", "");
  // An unset name, a "$" not followed by a name, a lone "$" and "~" all stay as written.
  const Case cases[] = {
      {"$QUILLON_TEST_DIR\\x", nullptr, "C:\\env\\x"},
      {"$QUILLON_UNSET\\x", nullptr, "$QUILLON_UNSET\\x"},
      {"a\\$.x", nullptr, "a\\$.x"},
      {"~\\x", nullptr, "~\\x"},  // no home directory to put in
      {"$", nullptr, "$"},
  };
  for (const Case &c : cases) {
    char buffer[PathBufferSize];
    StrCopy(buffer, c.input);
    PathExpandVariables(buffer);
    EXPECT_STREQ(buffer, c.expected) << c.input;
  }
  int result;  // a variable that makes the name absolute leaves the base out
  EXPECT_EQ(Resolved("$QUILLON_TEST_DIR\\x", "C:\\docs", &result), "C:\\env\\x");
  // Unexpanded, the name stays relative, so the base is joined in front.
  EXPECT_EQ(Resolved("$QUILLON_UNSET\\x", "C:\\docs", &result), "C:\\docs\\$QUILLON_UNSET\\x");
  // A 5000-character value cannot fit in the buffer.
  _putenv_s("QUILLON_TEST_DIR", std::string(5000, 'v').c_str());
  char buffer[PathBufferSize] = "$QUILLON_TEST_DIR\\x";
  PathExpandVariables(buffer);
  EXPECT_EQ(StrLength(buffer), PathBufferSize - 1);  // copying stops at the end of the buffer
  // Removed again so later tests see no leftover variable.
  _putenv_s("QUILLON_TEST_DIR", "");
}

// Every "$" of a component names the rest of it: a name that is not set
// gives way to the names after it.
TEST(PathResolve, EveryDollarOfAComponentNamesItsRest) {
  _putenv_s("QUILLON_TEST_DIR", "C:\\env");
  const std::string dollars(4000, '$');
  const Case cases[] = {
      {"$QUILLON_UNSET$QUILLON_TEST_DIR\\x", nullptr, "$QUILLON_UNSETC:\\env\\x"},
      {"$QUILLON_TEST_DIR\\$QUILLON_TEST_DIR", nullptr, "C:\\env\\C:\\env"},
      {"a$.$QUILLON_TEST_DIR", nullptr, "a$.C:\\env"},
  };
  for (const Case &c : cases) {
    char buffer[PathBufferSize];
    StrCopy(buffer, c.input);
    PathExpandVariables(buffer);
    EXPECT_STREQ(buffer, c.expected) << c.input;
  }
  // The same rule at scale: a component made only of dollars stays as it is, and in 4000 dollars
  // followed by a name only the last dollar names something set, so one dollar is replaced and
  // 3999 remain; the first input fills the buffer to its last usable byte.
  const std::string inputs[] = {std::string(PathBufferSize - 1, '$'), dollars + "QUILLON_TEST_DIR",
                                dollars + "\\$QUILLON_TEST_DIR", "a\\" + dollars + "\\b"};
  const std::string expected[] = {inputs[0], std::string(3999, '$') + "C:\\env",
                                  dollars + "\\C:\\env", inputs[3]};
  for (int i = 0; i < 4; i++) {
    char buffer[PathBufferSize];
    StrCopy(buffer, inputs[i].c_str());
    PathExpandVariables(buffer);
    EXPECT_EQ(buffer, expected[i]) << i;
  }
  _putenv_s("QUILLON_TEST_DIR", "");
}

TEST(PathDip, ToPlatform) {
  // From the expected outputs: "<v>" carries a drive, "<h>" a host written after a double
  // backslash, "<r>" the root backslash, "<u>" a ".." component, and each "<c>" one component; a
  // backslash escapes the next character.
  const Case cases[] = {
      {"<v>C:<c>a<c>b.fm", nullptr, "C:\\a\\b.fm"},
      {"<c>a\\<b", nullptr, "a<b"},
      {"<r><c>x", nullptr, "\\x"},
      {"<v>C:<r><c>x", nullptr, "C:\\x"},
      {"<h>srv<c>share<c>x", nullptr, "\\\\srv\\share\\x"},
      {"<c>a<u><c>b", nullptr, "a\\..\\b"},
      {"<u><c>b", nullptr, "..\\b"},
      {"<r>", nullptr, "\\"},
      {"<v>C:", nullptr, "C:\\"},
      {"http://h/x", nullptr, "http://h/x"},
      {"<c>a<r>", nullptr, nullptr},
      {"<r><u>", nullptr, nullptr},
      {"<h>srv<u>", nullptr, nullptr},
      {"<c>a<v>C:", nullptr, nullptr},
      {"<c>a<h>srv", nullptr, nullptr},
      {"<r>text", nullptr, nullptr},
      {"<c>", nullptr, nullptr},
      {"abc", nullptr, nullptr},
      {"<x>a", nullptr, nullptr},
      {"<c", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  // Failures include a root, drive or host after a component, ".." right after a root or host,
  // text right after "<r>", an empty component, an unknown or unclosed tag, untagged text other
  // than the URL, and the empty string.
  for (const Case &c : cases) {
    char out[PathBufferSize];
    int result = DipToPlatformPath(c.input, out);
    EXPECT_EQ(result, c.expected ? 0 : -1) << c.input;
    if (c.expected) {
      EXPECT_STREQ(out, c.expected) << c.input;
    }
  }
  // 1100 components of "abc" need about 4400 platform characters; the conversion fails rather than
  // truncate.
  std::string longDip;
  for (int i = 0; i < 1100; i++) longDip += "<c>abc";
  char out[PathBufferSize];
  EXPECT_EQ(DipToPlatformPath(longDip.c_str(), out), -1);
  EXPECT_EQ(DipToPlatformPath(nullptr, out), -1);
}

// Converts a platform string to DIP form, relative to base when one is given, checks success and
// that the reported length matches the text, and frees everything; length starts at 99 so one left
// unset fails the check.
std::string Dip(const char *platform, const char *base = nullptr) {
  Path *path = PathFromPlatformString(platform);
  Path *basePath = base ? PathFromPlatformString(base) : nullptr;
  char *out = nullptr;
  uint32_t length = 99;
  EXPECT_EQ(PathToDip(path, basePath, &out, &length), 0);
  std::string s = out ? out : "<null>";
  EXPECT_EQ(length, s.size());
  MemFree(out);
  PathFree(path);
  PathFree(basePath);
  return s;
}

TEST(PathDip, FromPlatform) {
  EXPECT_EQ(Dip("C:\\a\\b.fm"), "<v>C:<c>a<c>b.fm");
  EXPECT_EQ(Dip("\\x\\..\\.\\y"), "<r><c>x<u><c>y");
  EXPECT_EQ(Dip("\\\\srv\\share\\x"), "<h>srv<c>share<c>x");
  EXPECT_EQ(Dip("a<b\\c"), "<c>a\\<b<c>c");
  EXPECT_EQ(Dip("http://h/x"), "http://h/x");
  // With a base file the result is relative to the base's directory, so it has no drive tag.
  EXPECT_EQ(Dip("C:\\docs\\sub\\x.fm", "C:\\docs\\a.fm"), "<c>sub<c>x.fm");
  EXPECT_EQ(Dip("\\\\s<v\\x"), "<h>s\\<v<c>x");  // a host's "<" is escaped too
  // Each of these must come back byte for byte from its DIP form.
  const char *trips[] = {"C:\\a\\b.fm", "\\\\srv\\share\\x", "a<b\\c", "..\\x", "\\x",
                         "\\\\s<v\\x"};
  for (const char *platform : trips) {
    char out[PathBufferSize];
    EXPECT_EQ(DipToPlatformPath(Dip(platform).c_str(), out), 0);
    EXPECT_STREQ(out, platform);
  }
}

// A backslash written right after a lead byte standing alone would pair with
// it: such a path fails rather than read back as another.
TEST(PathDip, LoneLeadBytesFailWhereABackslashWouldPairWithThem) {
  const struct {
    const char *encoding, *lead;
  } cases[] = {{"JISX0208.ShiftJIS", "\x95"}, {"BIG5", "\xA3"}, {"GB2312-80.EUC", "\x81"}};
  for (const auto &c : cases) {
    SetEncoding(c.encoding);
    const std::string lead = c.lead;
    char out[PathBufferSize];
    // A lone lead byte followed by a component separator, by an escaping backslash, or standing as
    // the host each put a backslash straight after it, so each conversion fails.
    EXPECT_EQ(DipToPlatformPath(("<c>" + lead + "<c>b").c_str(), out), -1) << c.encoding;
    EXPECT_EQ(DipToPlatformPath(("<c>a\\" + lead + "<c>b").c_str(), out), -1) << c.encoding;
    EXPECT_EQ(DipToPlatformPath(("<h>" + lead + "<c>b").c_str(), out), -1) << c.encoding;
    // A space after the lead byte keeps the backslash from following it directly, so this one
    // succeeds.
    EXPECT_EQ(DipToPlatformPath(("<c>" + lead + " <c>b").c_str(), out), 0) << c.encoding;
    EXPECT_EQ(out, lead + " \\b") << c.encoding;
    // "\<" would pair, and so would the "\" that the "/" after a component
    // becomes; a last component may end in a lone lead byte.
    for (const std::string &platform :
         {"C:\\" + lead + "<b", "C:/" + lead + "/b", "/a/" + lead + "/..", "\\\\" + lead + "/b"}) {
      Path *path = PathFromPlatformString(platform.c_str());
      char *dip = nullptr;
      EXPECT_EQ(PathToDip(path, nullptr, &dip, nullptr), -1) << c.encoding << " " << platform;
      EXPECT_EQ(dip, nullptr);
      PathFree(path);
    }
    for (const std::string &platform : {"C:\\x\\" + lead, "C:\\<" + lead}) {
      EXPECT_EQ(DipToPlatformPath(Dip(platform.c_str()).c_str(), out), 0) << c.encoding;
      EXPECT_EQ(out, platform) << c.encoding;  // the final separator goes
    }
  }
  SetEncoding("KSC5601-1992");  // the backslash is no trail byte here
  char out[PathBufferSize];
  EXPECT_EQ(DipToPlatformPath("<c>\xA3<c>b", out), 0);
  EXPECT_STREQ(out, "\xA3\\b");
  SetEncoding("FrameRoman");
}

// "\\" with no host name after it has no device-independent spelling, nor
// has a relative path whose first component reads back as a drive, nor ".."
// right after a root or a host.
TEST(PathDip, PathsThatWouldNotReadBackFail) {
  for (const char *platform :
       {"\\\\", "\\\\\\x", ".\\a:b", ".\\.\\c:\\x", "\\..\\x", "\\\\h\\..\\x"}) {
    Path *path = PathFromPlatformString(platform);
    char *dip = nullptr;
    // Each fails and leaves the output pointer null.
    EXPECT_EQ(PathToDip(path, nullptr, &dip, nullptr), -1) << platform;
    EXPECT_EQ(dip, nullptr);
    PathFree(path);
  }
}

TEST(PathDip, RequiresALocalDrivePathObject) {
  Path *path = PathFromPlatformString("C:\\x");
  char *out;
  // A path flagged as not a drive aborts, and so does one whose tag is cleared; both are put back
  // so PathFree gets a valid object.
  path->flags = PathFlagNotDrive;
  EXPECT_DEATH(PathToDip(path, nullptr, &out, nullptr), "0x00000001");
  path->flags = 0;
  path->tag = 0;
  EXPECT_DEATH(PathToDip(path, nullptr, &out, nullptr), "0x00000001");
  path->tag = PathTag;
  PathFree(path);
}

TEST(PathSplit, Parts) {
  const struct {
    const char *input, *directory, *name;
  } cases[] = {
      {"C:\\x", "C:\\", "x"},
      {"\\x", "\\", "x"},
      {"C:\\a\\x", "C:\\a", "x"},
      {"x", "", "x"},
      {"C:x", "C:", "x"},
      {"C:\\a\\", "C:\\a", ""},
      {"http://h/d/a%20b.fm", "http://h/d", "a b.fm"},
  };
  // The directory keeps a root separator but drops any other trailing one; a URL splits at its
  // last "/" and its name has "%20" decoded to a space.
  for (const auto &c : cases) {
    char directory[PathBufferSize], name[PathBufferSize];
    EXPECT_EQ(PathSplit(c.input, directory, name), 0);
    EXPECT_STREQ(directory, c.directory) << c.input;
    EXPECT_STREQ(name, c.name) << c.input;
  }
  char name[PathBufferSize];
  // A null directory buffer is allowed when only the name is wanted.
  EXPECT_EQ(PathSplit("C:\\a\\x", nullptr, name), 0);
  EXPECT_STREQ(name, "x");
}

TEST(PathMakeRelative, Cases) {
  const Case cases[] = {
      {"C:\\docs\\sub\\x.fm", "C:\\docs\\a.fm", "sub\\x.fm"},
      {"C:\\docs\\x.fm", "C:\\other\\a.fm", "\\docs\\x.fm"},
      {"C:\\a\\b\\x", "C:\\a\\c\\d\\f", "..\\..\\b\\x"},
      {"C:\\DOCS\\x", "c:\\docs\\f", "x"},
      {"C:\\docs", "C:\\docs\\a.fm", "."},
      {"\\\\srv\\s\\a\\x", "\\\\srv\\s\\b\\f", "..\\a\\x"},
      {"http://h/d/sub/a%20b.fm", "http://h/d/f.fm", "sub\\a b.fm"},
      {"D:\\x", "C:\\a", nullptr},
      {"x", "C:\\a", nullptr},
      {"C:\\x", "y", nullptr},
      {"\\\\srv\\x", "\\\\other\\f", nullptr},
      {"C:\\x", "http://h/f", nullptr},
  };
  // The result is relative to the base file's directory: the common prefix is dropped and each
  // remaining base component becomes "..", drives and names compare without case, the directory
  // itself is ".", a shared drive with no shared directory gives a rooted path, and a URL comes
  // out with backslashes and decoded escapes. A different drive, host or scheme, or a relative
  // target or base, returns -1 and leaves the buffer unchanged.
  for (const Case &c : cases) {
    char buffer[PathBufferSize];
    StrCopy(buffer, c.input);
    EXPECT_EQ(PathMakeRelative(buffer, c.base), c.expected ? 0 : -1) << c.input;
    EXPECT_STREQ(buffer, c.expected ? c.expected : c.input) << c.input << " from " << c.base;
  }
}

TEST(PathStrings, Components) {
  char buffer[16] = "C:\\a";
  // The return is the new length: "C:\a\b" is 6 characters.
  EXPECT_EQ(PathAppendComponent(buffer, "b", sizeof buffer), 6u);
  EXPECT_STREQ(buffer, "C:\\a\\b");
  // No extra separator is added after a root, and none before the first component of an empty
  // string.
  StrCopy(buffer, "C:\\");
  PathAppendComponent(buffer, "b", sizeof buffer);
  EXPECT_STREQ(buffer, "C:\\b");
  StrCopy(buffer, "");
  PathAppendComponent(buffer, "b", sizeof buffer);
  EXPECT_STREQ(buffer, "b");
  // 13 characters plus a separator and one letter of "xyz" make 15, leaving the sixteenth byte for
  // the terminator.
  StrCopy(buffer, "C:\\abcdefghij");
  PathAppendComponent(buffer, "xyz", sizeof buffer);
  EXPECT_STREQ(buffer, "C:\\abcdefghij\\x");  // bounded

  // Removal keeps the separator before the removed component, stops at a root, and on "\\srv"
  // leaves just the two backslashes.
  const Case removals[] = {{"C:\\a\\b", nullptr, "C:\\a\\"}, {"C:\\a", nullptr, "C:\\"},
                           {"C:\\", nullptr, "C:\\"},         {"C:a", nullptr, "C:"},
                           {"a", nullptr, ""},                {"\\\\srv", nullptr, "\\\\"}};
  for (const Case &c : removals) {
    char s[PathBufferSize];
    StrCopy(s, c.input);
    PathRemoveLastComponent(s);
    EXPECT_STREQ(s, c.expected) << c.input;
  }
  // The name part starts after the last separator or after a drive colon.
  EXPECT_STREQ(PathFileNamePart("C:\\a\\b.fm"), "b.fm");
  EXPECT_STREQ(PathFileNamePart("C:b.fm"), "b.fm");
  EXPECT_STREQ(PathFileNamePart("b.fm"), "b.fm");
  EXPECT_EQ(PathFileNamePart(nullptr), nullptr);
}

TEST(PathStrings, Predicates) {
  const struct {
    const char *s;
    int absolute, root, local, unc, repository;
  } cases[] = {
      {"C:\\x", 1, 0, 1, 0, 0},      {"C:", 1, 1, 1, 0, 0},        {"C:\\", 1, 1, 1, 0, 0},
      {"\\", 1, 1, 1, 0, 0},         {"\\x", 1, 0, 1, 0, 0},       {"/x", 1, 0, 1, 0, 0},
      {"\\\\srv\\x", 1, 0, 1, 1, 0}, {"x\\y", 0, 0, 1, 0, 0},      {"http://h/x", 1, 0, 0, 0, 0},
      {"dctm://r/1", 1, 0, 0, 0, 1}, {"", 0, 0, 1, 0, 0},          {"\\\\", 1, 0, 1, 1, 0},
  };
  // "C:" with no backslash is already root and absolute, a lone double backslash is UNC while a
  // single one is not, the empty string is relative but local, a URL is absolute but not local,
  // and only the dctm form counts as a repository URL.
  for (const auto &c : cases) {
    EXPECT_EQ(PathIsAbsolute(c.s), c.absolute) << c.s;
    EXPECT_EQ(PathIsRoot(c.s), c.root) << c.s;
    EXPECT_EQ(PathIsLocal(c.s), c.local) << c.s;
    EXPECT_EQ(PathIsUnc(c.s), c.unc) << c.s;
    EXPECT_EQ(PathIsRepositoryUrl(c.s), c.repository) << c.s;
  }
  // Null counts as local yet not absolute.
  EXPECT_EQ(PathIsLocal(nullptr), 1);
  EXPECT_EQ(PathIsAbsolute(nullptr), 0);
  EXPECT_EQ(PathIsUnc("\\"), 0);
  EXPECT_TRUE(IsPathSeparator('/') && IsPathSeparator('\\') && !IsPathSeparator(':'));
}

TEST(PathStrings, SyntaxOf) {
  const struct {
    const char *s;
    int kind;
  } cases[] = {
      {"", 0},      {"http://h/x", 4}, {"<v>C:<c>x", 1}, {"<r>", 1},    {"<x>a", 0},
      {"/a", 2},    {"./a", 2},        {"../a", 2},      {"abc", 0},    {"a/b", 2},
      {"a b/c", 3}, {"a/b\\c", 3},     {"C:\\x", 4},     {"a\\b", 4},   {"C:x", 4},
      {"Mac:d:x", 3}, {"C:\\x:y", 3},  {"d:x", 4},
  };
  // Slash-only strings give 2; backslashes, a one-letter drive and the URL give 4; a slash path
  // with a space, mixed separators or a second colon give 3; a leading known tag gives 1; empty,
  // null, separator-free text and an unknown tag give 0.
  for (const auto &c : cases) EXPECT_EQ(PathSyntaxOf(c.s), c.kind) << c.s;
  EXPECT_EQ(PathSyntaxOf(nullptr), 0);
}

// ---- Objects --------------------------------------------------------------------

std::string Text(Path *path) {
  // Returns the platform text or "<null>", freeing the path either way so a constructor call can
  // be passed straight in.
  std::string s = path ? path->platform : "<null>";
  PathFree(path);
  return s;
}

TEST(PathObjects, FromString) {
  Path *base = PathFromPlatformString("C:\\docs");
  Path *made = PathFromString("x.fm", base, PathKindPlatform);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->tag, PathTag);
  // A drive-letter result gets PathFlagDrive.
  EXPECT_EQ(made->flags, PathFlagDrive);
  EXPECT_STREQ(made->platform, "C:\\docs\\x.fm");
  PathFree(made);
  EXPECT_EQ(Text(PathFromString("<v>C:<c>a<c>b.fm", nullptr, PathKindDip)), "C:\\a\\b.fm");
  EXPECT_EQ(Text(PathFromString("<c>b.fm", base, PathKindDip)), "C:\\docs\\b.fm");
  // A DIP that fails conversion gives no object.
  EXPECT_EQ(Text(PathFromString("<c>a<r>", nullptr, PathKindDip)), "<null>");
  EXPECT_EQ(Text(PathFromString("a/./b", nullptr, PathKindSlash)), "a/b");
  EXPECT_EQ(Text(PathFromString("C:\\x", nullptr, PathKindWindows)), "C:\\x");
  // The same Windows text read as the colon kind gives no object.
  EXPECT_EQ(Text(PathFromString("C:\\x", nullptr, PathKindColon)), "<null>");
  EXPECT_EQ(Text(PathFromString("", base, PathKindPlatform)), "<null>");
  EXPECT_EQ(Text(PathFromString(nullptr, base, PathKindPlatform)), "<null>");
  EXPECT_EQ(Text(PathFromString(".", nullptr, PathKindPlatform)), "<null>");  // resolves to nothing
  // A base with a cleared tag is refused.
  base->tag = 0;
  EXPECT_EQ(Text(PathFromString("x.fm", base, PathKindPlatform)), "<null>");
  base->tag = PathTag;
  // An unknown kind number aborts instead of returning null.
  EXPECT_DEATH(PathFromString("x", nullptr, 5), "0x00000001");
  PathFree(base);
}

TEST(PathObjects, FromStringNear) {
  Path *base = PathFromString("C:\\docs\\a.fm", nullptr, PathKindPlatform);
  Path *near = PathFromStringNear("x.fm", base);
  ASSERT_NE(near, nullptr);
  EXPECT_STREQ(near->platform, "C:\\docs\\x.fm");
  EXPECT_EQ(near->flags, PathFlagDrive);
  PathFree(near);
  // A UNC result is flagged PathFlagNotDrive.
  near = PathFromStringNear("\\\\srv\\x", base);
  EXPECT_EQ(near->flags, PathFlagNotDrive);
  PathFree(near);
  // Resolved against the base's directory C:\docs, the ".." climbs to C:\.
  EXPECT_EQ(Text(PathFromDipNear("<u><c>y.fm", base)), "C:\\y.fm");
  // A base that is not a drive path, or no base at all, gives no object.
  base->flags = PathFlagNotDrive;
  EXPECT_EQ(Text(PathFromStringNear("x.fm", base)), "<null>");
  EXPECT_EQ(Text(PathFromStringNear("x.fm", nullptr)), "<null>");
  PathFree(base);
}

TEST(PathObjects, ToString) {
  Path *path = PathFromPlatformString("C:\\a\\b.fm");
  const struct {
    int kind;
    const char *expected;
  } cases[] = {{0, "C:\\a\\b.fm"}, {4, "C:\\a\\b.fm"}, {1, "<v>C:<c>a<c>b.fm"}, {2, "C:/a/b.fm"}};
  // Kinds 0 and 4 both give the backslash form, 1 the DIP form and 2 forward slashes.
  for (const auto &c : cases) {
    char *s = PathToString(path, c.kind);
    EXPECT_STREQ(s, c.expected);
    MemFree(s);
  }
  // Each failure returns null and sets HostErrorCode to -43; clearing it before each call shows
  // every call sets it.
  HostErrorCode = 0;
  EXPECT_EQ(PathToString(path, 5), nullptr);
  EXPECT_EQ(HostErrorCode, -43);
  HostErrorCode = 0;
  EXPECT_EQ(PathToString(path, PathKindColon), nullptr);
  EXPECT_EQ(HostErrorCode, -43);
  HostErrorCode = 0;
  EXPECT_EQ(PathToString(nullptr, 0), nullptr);
  EXPECT_EQ(HostErrorCode, -43);
  HostErrorCode = 0;
  PathFree(path);
}

TEST(PathObjects, BaseNameAndParent) {
  const Case names[] = {{"C:\\docs\\", nullptr, "docs"}, {"C:\\docs\\a.fm", nullptr, "a.fm"},
                        {"C:\\", nullptr, ""},           {"a.fm", nullptr, "a.fm"}};
  // The base name is the last component, ignoring one trailing separator; a root's name is empty.
  for (const Case &c : names) {
    Path *path = PathFromPlatformString(c.input);
    char *name = PathBaseName(path);
    EXPECT_STREQ(name, c.expected) << c.input;
    MemFree(name);
    PathFree(path);
  }
  EXPECT_EQ(PathBaseName(nullptr), nullptr);

  const Case parents[] = {{"C:\\docs\\a.fm", nullptr, "C:\\docs"}, {"C:\\docs\\", nullptr, "C:\\"},
                          {"\\x", nullptr, "\\"},                  {"C:\\", nullptr, nullptr},
                          {"a.fm", nullptr, nullptr},
                          // Ending in its root or in a ":", a path is its own top: no parent.
                          {"\\\\srv", nullptr, "\\\\"}, {"\\\\", nullptr, nullptr},
                          {"a:b:", nullptr, nullptr}, {"http:/", nullptr, nullptr}};
  // Having no parent gives null with error 0; error starts at 5 to show it is written.
  for (const Case &c : parents) {
    Path *path = PathFromPlatformString(c.input);
    int error = 5;
    Path *parent = PathParent(path, &error);
    EXPECT_EQ(Text(parent), c.expected ? c.expected : "<null>") << c.input;
    EXPECT_EQ(error, 0);
    PathFree(path);
  }
  int error = 5;
  EXPECT_EQ(PathParent(nullptr, &error), nullptr);
  EXPECT_EQ(error, 0);
  Path *path = PathFromPlatformString("C:\\docs\\a.fm");
  MemFailAfter(0);
  // Under forced allocation failure the result is also null, but error is -1, which tells it apart
  // from having no parent.
  EXPECT_EQ(PathParent(path, &error), nullptr);
  MemFailAfter(-1);
  EXPECT_EQ(error, -1);
  PathFree(path);
}

TEST(PathObjects, CurrentDirectory) {
  // A given directory is used as it is.
  EXPECT_EQ(Text(PathCurrentDirectory("C:\\given")), "C:\\given");
  TempDirectory dir;
  char *previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.Native().c_str()), 0);
  // The working directory comes back in Windows form with a trailing separator.
  EXPECT_EQ(Text(PathCurrentDirectory(nullptr)), dir.Windows() + "\\");
  SetEncoding("UTF-8");
  // An empty string acts like null, here under UTF-8.
  EXPECT_EQ(Text(PathCurrentDirectory("")), dir.Windows() + "\\");
  SetEncoding("FrameRoman");
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(Text(PathCurrentDirectory(nullptr)), "Z:\\");  // a root gets no second "\"
  // getcwd(nullptr, 0) allocated previous with malloc, hence free.
  ASSERT_EQ(chdir(previous), 0);
  free(previous);
}

TEST(PathObjects, NewAndFree) {
  Path *path = PathNew();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->tag, PathTag);
  EXPECT_EQ(path->flags, 0);
  EXPECT_EQ(path->platform, nullptr);
  // PathFreeRef frees the object and sets the reference to null.
  PathFreeRef(&path);
  EXPECT_EQ(path, nullptr);
  PathFreeRef(&path);  // an empty reference is fine
  PathFree(nullptr);
  // A null reference, unlike a reference to null, aborts.
  EXPECT_DEATH(PathFreeRef(nullptr), "0x00000001");
  MemFailAfter(1);
  EXPECT_EQ(PathFromPlatformString("C:\\x"), nullptr);  // the string's copy fails
  MemFailAfter(-1);
}

// In Shift-JIS the second byte of a character may be 0x5C, the backslash;
// it must never be taken for a separator.
TEST(PathStrings, DoubleByteTrailBytesAreNotSeparators) {
  SetEncoding("JISX0208.ShiftJIS");
  const std::string table = "\x95\x5C";  // one character
  int result;
  // The trail byte is not taken as a separator, so the "." after the character goes and the
  // character stays whole.
  EXPECT_EQ(Resolved(("C:\\" + table + "\\.\\x").c_str(), nullptr, &result), "C:\\" + table + "\\x");
  // ".." removes the whole two-byte character, not half of it.
  EXPECT_EQ(Resolved(("C:\\a\\" + table + "\\..").c_str(), nullptr, &result), "C:\\a\\");
  Path *path = PathFromPlatformString(("C:\\d\\" + table).c_str());
  char *name = PathBaseName(path);
  EXPECT_EQ(std::string(name), table);
  MemFree(name);
  char *slashed = PathToString(path, PathKindSlash);
  // Converting to slashes leaves the trail byte as it is.
  EXPECT_EQ(std::string(slashed), "C:/d/" + table);
  MemFree(slashed);
  char *dip = PathToString(path, PathKindDip);
  EXPECT_EQ(std::string(dip), "<v>C:<c>d<c>" + table);
  char back[PathBufferSize];
  EXPECT_EQ(DipToPlatformPath(dip, back), 0);
  // The DIP form reads back to the same platform text.
  EXPECT_EQ(std::string(back), path->platform);
  MemFree(dip);
  PathFree(path);
  // Back to the encoding the other tests expect.
  SetEncoding("FrameRoman");
}

}  // namespace
