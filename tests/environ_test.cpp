// The C runtime's environment setter.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The same name is set, overwritten and cleared in turn, so each getenv must see the latest value
// rather than the first.
TEST(Environment, SetReplaceAndRemove) {
  EXPECT_EQ(_putenv_s("QUILLON_ENV_TEST", "one"), 0);
  EXPECT_STREQ(getenv("QUILLON_ENV_TEST"), "one");
  EXPECT_EQ(_putenv_s("QUILLON_ENV_TEST", "two"), 0);
  EXPECT_STREQ(getenv("QUILLON_ENV_TEST"), "two");
  EXPECT_EQ(_putenv_s("QUILLON_ENV_TEST", ""), 0);  // an empty value removes it
  EXPECT_EQ(getenv("QUILLON_ENV_TEST"), nullptr);
}

// Each malformed call must return EINVAL, and the final getenv shows that none of them created the
// variable.
TEST(Environment, BadArguments) {
  EXPECT_EQ(_putenv_s(nullptr, "x"), EINVAL);
  EXPECT_EQ(_putenv_s("", "x"), EINVAL);
  EXPECT_EQ(_putenv_s("A=B", "x"), EINVAL);
  EXPECT_EQ(_putenv_s("QUILLON_ENV_TEST", nullptr), EINVAL);
  EXPECT_EQ(getenv("QUILLON_ENV_TEST"), nullptr);
}

}  // namespace
