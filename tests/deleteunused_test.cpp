#include "tools/deleteunused.h"

#include "toolhost.h"

namespace {

using Strings = std::vector<std::string>;

struct DeleteUnused : ToolHost {};

TEST_F(DeleteUnused, OnlyNamesInTheListGoByteForByte) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  for (const char *name : {"Foo", "foo", "Bar", "Used"}) FmBuildVariableFormat(s, doc, name, "d");
  FmBuildVariableFormat(s, doc, "Page Count", "<$lastpagenum>", true);
  FmBuildParagraph(s, doc, "Body", "{Used}");
  StrList *notUsed = MakeList({"Foo", "Bar", "Page Count", "Missing"});
  DeleteUnusedFormats(doc, notUsed);
  EXPECT_EQ(FormatNames(doc), (Strings{"foo", "Used", "Page Count"}));  // the host keeps system ones
  DeleteUnusedFormats(0, notUsed);
  StrListFree(notUsed);
}

TEST_F(DeleteUnused, EveryFormatIsVisitedWhileOthersGo) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, nullptr);
  StrList *notUsed = StrListNew(1, 1);
  for (int i = 0; i < 50; i++) {
    std::string name = "F" + std::to_string(i);
    FmBuildVariableFormat(s, doc, name.c_str(), "d");
    if (i % 3) StrListAppend(notUsed, name.c_str());
  }
  DeleteUnusedFormats(doc, notUsed);
  Strings expected;
  for (int i = 0; i < 50; i += 3) expected.push_back("F" + std::to_string(i));
  EXPECT_EQ(FormatNames(doc), expected);
  StrListFree(notUsed);
}

}  // namespace
