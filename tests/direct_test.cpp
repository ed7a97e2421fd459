// The working-directory query of the C runtime stand-in.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "tempdir.h"

namespace {

// Runs the test body inside a directory and goes back afterwards.
struct InDirectory {
  // getcwd with a null buffer allocates the saved path, which the destructor frees with free after
  // changing back.
  explicit InDirectory(const std::string &path) {
    previous = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~InDirectory() {
    EXPECT_EQ(chdir(previous), 0);
    free(previous);
  }
  char *previous;
};

TEST(Direct, WorkingDirectoryInWindowsForm) {
  TempDirectory dir;
  InDirectory inside(dir.Native());
  char buffer[4096];
  EXPECT_EQ(_getcwd(buffer, sizeof buffer), buffer);
  EXPECT_EQ(buffer, dir.Windows());

  char *allocated = _getcwd(nullptr, 0);
  EXPECT_EQ(allocated, dir.Windows());
  free(allocated);

  // A buffer of 3 bytes cannot hold the path, so the call returns null and sets errno to ERANGE.
  EXPECT_EQ(_getcwd(buffer, 3), nullptr);
  EXPECT_EQ(errno, ERANGE);

  WCHAR wide[4096];
  ASSERT_EQ(_wgetcwd(wide, 4096), wide);
  // Casts each UTF-16 unit to a char. The result matches the narrow form only for an ASCII path.
  std::string narrow(wide, wide + std::char_traits<char16_t>::length(wide));
  EXPECT_EQ(narrow, dir.Windows());
}

TEST(Direct, RootIsDriveZ) {
  InDirectory inside("/");
  char buffer[8];
  // The root directory maps to drive Z. "Z:\" and its terminator fit in the 8-byte buffer.
  EXPECT_STREQ(_getcwd(buffer, sizeof buffer), "Z:\\");
}

}  // namespace
