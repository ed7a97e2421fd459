// ICU found at first use, through the library's own calls. Built twice:
// once loading the stand-in's common module by hand before anything else
// (the editor's ICU already in the process), once placed beside the stand-in
// DLLs and loading nothing (ICU in the host program's folder). Either way the
// stand-in answers, with its collation module found beside the common one.
#include <gtest/gtest.h>

#include <cstring>

#include "util/collate.h"
#include "util/encoding.h"
#include "util/icu/binding.h"
#include "util/mbstr.h"
#include "util/memory.h"

namespace {

TEST(IcuFirstUse, TheStandInAnswers) {
  const char *preload = QUILLON_PRELOAD_ICU;
  if (*preload) {
    ASSERT_NE(LoadLibraryExA(preload, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  }

  EXPECT_EQ(IcuToLower(0xC9), 0xE9);  // beyond ASCII: not the no-ICU answer
  EXPECT_EQ(IcuCharDigitValue(0x663), 3);
  char buffer[8] = {};
  EXPECT_EQ(Utf8CharToUpper("\xC3\xA9", buffer), 2);
  EXPECT_STREQ(buffer, "\xC3\x89");

  char *latin = ConvertText("caf\xC3\xA9", "UTF-8", "ISO-8859-1", 0, 0);
  EXPECT_STREQ(latin, "caf\xE9");
  MemFree(latin);
  char *escaped = ConvertText("a\xFF", "US-ASCII", "UTF-8", 1, 1);
  EXPECT_STREQ(escaped, "a%XFF");  // the escape callback reached the stand-in
  MemFree(escaped);

  EXPECT_EQ(CollateCompareNoCase("ABC", "abc"), 0);  // the collation module was bound too
  EXPECT_EQ(CollateCompare("abc", "abd"), -1);

  IcuSetDataDirectory("C:\\fm\\icu_data");
  EXPECT_STREQ(IcuGetDataDirectory(), "C:\\fm\\icu_data");  // ICU's own, not a copy
  EXPECT_EQ(IcuGetDataDirectory(), IcuBound()->getDataDirectory());
}

}  // namespace
