#include "tools/usage.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;

struct Usage : ToolHost {
  UsageLists lists = UsageListsNew();
  ~Usage() override { UsageListsFree(&lists); }

  // A document defining `formats` (a leading '*' marks a system format) and
  // holding one variable of each name in `uses`.
  uint32_t Doc(const char *path, const Strings &formats, const Strings &uses) {
    uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, path);
    for (const std::string &f : formats)
      FmBuildVariableFormat(s, doc, f.c_str() + (f[0] == '*'), "def", f[0] == '*');
    std::string text;
    for (const std::string &u : uses) text += "{" + u + "}";
    FmBuildParagraph(s, doc, "Body", text.c_str());
    return doc;
  }
  void Scan(uint32_t doc) { CollectVariableFormatUsage(doc, lists.used, lists.notUsed); }
  Strings Used() { return Items(lists.used); }
  Strings NotUsed() { return Items(lists.notUsed); }
};

TEST_F(Usage, OneDocument) {
  struct Case {
    Strings formats, uses, used, notUsed;
  } cases[] = {
      {{"*Page Count", "*Date"}, {"Page Count", "Page Count"}, {}, {}},
      {{"zeta", "Alpha", "beta"}, {}, {}, {"Alpha", "beta", "zeta"}},
      {{"beta", "Zeta", "*Page"}, {"beta", "Zeta", "Page", "beta"}, {"Zeta", "beta"}, {}},
      // Names that differ only in case are two formats, each judged on its own.
      {{"Foo", "foo", "FOO"}, {"Foo"}, {"Foo"}, {"FOO", "foo"}},
      {{"Foo", "foo"}, {"Foo", "foo"}, {"Foo", "foo"}, {}},
      {{}, {}, {}, {}},
  };
  for (const Case &c : cases) {
    UsageListsFree(&lists);
    lists = UsageListsNew();
    Scan(Doc(nullptr, c.formats, c.uses));
    EXPECT_EQ(Used(), c.used);
    EXPECT_EQ(NotUsed(), c.notUsed);
  }
}

// Usage is judged over every document scanned into the same lists.
TEST_F(Usage, DocumentsMergeIntoTheSameLists) {
  Scan(Doc("/b/one.fm", {"X", "Only1", "foo"}, {"X"}));
  Scan(Doc("/b/two.fm", {"X", "Y", "Foo"}, {"Y", "Foo"}));
  EXPECT_EQ(Used(), (Strings{"Foo", "X", "Y"}));
  EXPECT_EQ(NotUsed(), (Strings{"Only1", "foo"}));
  // Defined unused first, used later: it moves to the used list.
  Scan(Doc("/b/three.fm", {"Only1", "foo"}, {"Only1", "foo"}));
  EXPECT_EQ(Used(), (Strings{"Foo", "Only1", "X", "Y", "foo"}));
  EXPECT_EQ(NotUsed(), Strings{});
}

// A format's name is read once, however many variables use it; a system
// format's name is never read.
TEST_F(Usage, EachNameIsReadOnce) {
  uint32_t doc = Doc(nullptr, {"A", "*Sys", "B", "C"}, {"A", "Sys", "A", "B", "Sys", "A", "B"});
  FmHostRecordCalls(host, true);
  Scan(doc);
  EXPECT_EQ(Used(), (Strings{"A", "B"}));
  EXPECT_EQ(NotUsed(), Strings{"C"});
  EXPECT_EQ(FmHostCallCount(host, HostSlot::GetString::number), 3u);
}

TEST_F(Usage, TheScanRestoresWhatItChanged) {
  uint32_t doc = Doc(nullptr, {"A"}, {"A"});
  FmSetValue(s, 0, doc, FmPropDocScanSetting, FmIntValue(7));
  FmHostRecordCalls(host, true);
  Scan(doc);
  EXPECT_EQ(FmGetInt(s, 0, doc, FmPropDocScanSetting), 7);
  EXPECT_EQ(FmGetInt(s, 0, 0, FmPropSessionDisplaying), 1);
  EXPECT_EQ(FmHostCallCount(host, HostSlot::RedisplayDocument::number), 1u);
  EXPECT_EQ(FmHostCalls(host).front(), HostSlot::SetInt::number);  // screen updates off first
}

TEST_F(Usage, NoDocumentAddsNothingAndTouchesNothing) {
  StrListAppend(lists.used, "b");
  StrListAppend(lists.used, "a");
  FmHostRecordCalls(host, true);
  Scan(0);
  EXPECT_TRUE(FmHostCalls(host).empty());
  EXPECT_EQ(Used(), (Strings{"a", "b"}));
}

// A name that cannot be added is reported and left out; the scan goes on,
// and no name is ever in the wrong list. (A name the host's answer could not
// be copied for is left out without a report.)
TEST_F(Usage, ANameThatCannotBeListedIsReported) {
  Utf8Console console;
  uint32_t doc = Doc(nullptr, {"A", "B", "C", "D", "E"}, {"A", "C", "E"});
  int reported = 0;
  for (int failAfter = 0; failAfter < 30; failAfter++) {
    UsageListsFree(&lists);
    lists = UsageListsNew();
    FmClearConsole(s);
    MemFailAfter(failAfter);
    Scan(doc);
    MemFailAfter(-1);
    Strings used = Used(), notUsed = NotUsed();
    size_t listed = used.size() + notUsed.size();
    for (const std::string &n : used) EXPECT_NE(n.find_first_of("ACE"), std::string::npos);
    for (const std::string &n : notUsed) EXPECT_NE(n.find_first_of("BD"), std::string::npos);
    bool report = FmConsole(s).find("Couldn't allocate string list memory\n") != std::string::npos;
    if (report) {
      EXPECT_LT(listed, 5u) << failAfter;
    }
    if (listed == 5) {
      EXPECT_EQ(FmConsole(s), "") << failAfter;
    }
    reported += report;
  }
  EXPECT_GT(reported, 0);
}

// Runs the allocations out from the moment the status line shows `file`.
struct FailFrom {
  std::string file;
  int allocations;
  static void OnEvent(void *context, const FmEvent &e) {
    FailFrom *f = static_cast<FailFrom *>(context);
    if (e.type == EventStatusLine && *e.text == "Examining: " + f->file)
      MemFailAfter(f->allocations);
  }
};

// The by-name listing with memory running out at each point in turn from the
// first file on: every file it lists under a name uses that name, what it
// could not note is reported, and nothing leaks.
TEST_F(Usage, ByNameWhenMemoryRunsOut) {
  Utf8Console console;
  uint32_t book = FmBuildBook(s, "/m/M.book");
  const std::map<std::string, Strings> uses = {{"a.fm", {"X", "Y"}}, {"b.fm", {"Y"}}};
  for (const auto &[file, names] : uses) {
    std::string path = "/m/" + file;
    FmBuildClose(s, Doc(path.c_str(), {"X", "Y", "Z"}, names));
    FmBuildFile(s, book, 0, path.c_str());
  }
  const std::string complete =
      "[Heading1] M.book\n[Heading2] X\n[Body] a.fm\n[Heading2] Y\n[Body] a.fm\n[Body] b.fm\n"
      "[Body] \n";
  FailFrom fail = {"a.fm", 0};
  s->onEvent = FailFrom::OnEvent;
  s->eventContext = &fail;
  bool reported = false, completed = false;
  for (; !completed && fail.allocations < 1000; fail.allocations++) {
    s->console.clear();
    ListVariableFormatUsageBookByName(book);
    MemFailAfter(-1);
    std::vector<uint32_t> open = OpenDocuments();
    ASSERT_LE(open.size(), 1u);  // the output, when the host could make it
    std::string output = open.empty() ? "" : Describe(open[0]);
    if (!open.empty()) FmClose(s, open[0]);
    completed = output == complete;
    reported = reported ||
               s->console.find("Couldn't allocate string list memory\n") != std::string::npos;
    // Paragraph formats may be lost with the memory: the texts tell names
    // from files.
    std::istringstream lines(output);
    std::string line, name;
    while (std::getline(lines, line)) {
      std::string text = line.substr(line.find("] ") + 2);
      auto file = uses.find(text);
      if (text == "X" || text == "Y" || text == "Z") {
        name = text;
      } else if (file != uses.end()) {
        const Strings &names = file->second;
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << fail.allocations << "\n" << output;
      } else {
        EXPECT_TRUE(text == "" || text == "M.book") << fail.allocations << "\n" << output;
      }
    }
  }
  EXPECT_TRUE(reported);
  EXPECT_TRUE(completed);
}

}  // namespace
