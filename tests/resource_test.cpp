// The module resources and version information the runtime reads.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/version.h"

namespace {

// With a null module, GetModuleFileNameA gives the path of the running program, which the version
// queries below read.
std::string ProgramPath() {
  char path[4096];
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

TEST(Resource, TheVersionResourceOfTheProgram) {
  // The version resource is found by its integer id. The next line shows that the string forms
  // "#1" and "#16" name the same id and the same type.
  HRSRC byId = FindResourceA(nullptr, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "#1", "#16"), byId);
  DWORD size = SizeofResource(nullptr, byId);
  const uint8_t *data = static_cast<const uint8_t *>(LockResource(LoadResource(nullptr, byId)));
  ASSERT_NE(data, nullptr);
  // The first WORD of a version block is its length, little-endian, and it must equal the size of
  // the resource.
  EXPECT_EQ(data[0] | data[1] << 8, (int)size);  // the block's own length
  // An unknown id, the wrong type, or a null name or handle all give nothing, and no size.
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(2), RT_VERSION), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "VERSION", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, nullptr, RT_VERSION), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(Resource, VersionStrings) {
  std::string file = ProgramPath();
  DWORD handle = 99;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  // The size query sets the handle to zero, overwriting the 99 placed in it.
  EXPECT_EQ(handle, 0u);
  ASSERT_GT(size, 0u);
  std::string info(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, size, &info[0]));
  struct Case {
    const char *key, *value;
  } cases[] = {
      {"ClientName", QUILLON_CLIENT_NAME},
      {"ClientType", QUILLON_CLIENT_TYPE},
      {"ClientProducts", QUILLON_CLIENT_PRODUCTS},
      {"FileDescription", QUILLON_FILE_DESCRIPTION},
      {"FileVersion", QUILLON_FILE_VERSION},
  };
  for (const Case &c : cases) {
    // Each string is looked up in the one language and code-page block under StringFileInfo.
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + c.key;
    void *value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), &value, &length)) << c.key;
    EXPECT_STREQ(static_cast<char *>(value), c.value);
    // The returned length counts the terminating null, so "abc" gives 4.
    EXPECT_EQ(length, strlen(c.value) + 1);
  }
  void *value = nullptr;
  UINT length = 0;
  // The path is matched regardless of case, in both the key names and the hex digits.
  EXPECT_TRUE(VerQueryValueA(info.data(), "\\stringfileinfo\\040904B0\\clientname", &value, &length));
  // A wrong key, another language block, a path that stops early, and a shortened key all fail, so
  // each segment must match whole.
  for (const char *missing : {"\\StringFileInfo\\040904b0\\ClientVendor",
                              "\\StringFileInfo\\040704b0\\ClientName", "\\StringFileInfo\\Client",
                              "\\StringFileInfo\\040904b0\\ClientNam"})
    EXPECT_FALSE(VerQueryValueA(info.data(), missing, &value, &length)) << missing;
  // The root path "\\" gives the fixed part: 52 bytes, or 13 DWORDs.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
  EXPECT_EQ(length, 52u);  // the fixed part, with its signature first
  EXPECT_EQ(*static_cast<uint32_t *>(value), 0xFEEF04BDu);
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length));
  // The 4 bytes hold one language and code-page pair.
  EXPECT_EQ(length, 4u);
}

// The stand-in refuses a buffer too small for the whole block (Windows
// copies what fits).
TEST(Resource, NoCutCopies) {
  std::string file = ProgramPath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::string info(size, '\0');
  // A buffer one byte short is refused, even though only the last byte would be lost.
  EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size - 1, &info[0]));
}

TEST(Resource, FilesWithoutVersionInformation) {
  DWORD handle;
  EXPECT_EQ(GetFileVersionInfoSizeA("/no/such/file", &handle), 0u);
  EXPECT_EQ(GetFileVersionInfoSizeA("/proc/self/status", &handle), 0u);  // not a program
  EXPECT_EQ(GetFileVersionInfoSizeA("/bin/sh", &handle), 0u);  // a program without resources
  // A null file name also gives size 0, with no crash.
  EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, &handle), 0u);
  char buffer[16];
  // Without a version resource the copy fails whatever the buffer size.
  EXPECT_FALSE(GetFileVersionInfoA("/bin/sh", 0, sizeof buffer, buffer));
}

}  // namespace
