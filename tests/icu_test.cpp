// ICU's default locale, which a null collation locale follows.
#include <gtest/gtest.h>

#include "util/icu.h"

namespace {

// -1, 0 or 1, by a collator of the default locale.
int DefaultOrder(const char16_t *a, const char16_t *b) {
  IcuError error = IcuZeroError;
  IcuCollator *collator = IcuCollatorOpen(nullptr, &error);
  EXPECT_FALSE(IcuFailure(error));
  const IcuUnit *x = reinterpret_cast<const IcuUnit *>(a);
  const IcuUnit *y = reinterpret_cast<const IcuUnit *>(b);
  int order = IcuCollatorCompare(collator, x, IcuStrlen(x), y, IcuStrlen(y));
  IcuCollatorClose(collator);
  return order;
}

TEST(IcuDefaultLocale, TakesLocalesIcuKnowsAndRefusesOthers) {
  ASSERT_TRUE(IcuSetDefaultLocale("sv_SE.UTF-8"));  // the environment's form
  EXPECT_EQ(DefaultOrder(u"\u00e4", u"z"), 1);        // Swedish: a-umlaut after z
  ASSERT_TRUE(IcuSetDefaultLocale("en_US_POSIX"));
  EXPECT_EQ(DefaultOrder(u"B", u"a"), -1);  // capitals first
  ASSERT_TRUE(IcuSetDefaultLocale("en_US"));
  EXPECT_EQ(DefaultOrder(u"\u00e4", u"z"), -1);
  EXPECT_EQ(DefaultOrder(u"a", u"B"), -1);
  for (const char *unknown : {"xx_YY", "", "not a locale at all"})
    EXPECT_FALSE(IcuSetDefaultLocale(unknown)) << unknown;
  EXPECT_FALSE(IcuSetDefaultLocale(nullptr));
  EXPECT_EQ(DefaultOrder(u"a", u"B"), -1);  // still en_US
}

}  // namespace
