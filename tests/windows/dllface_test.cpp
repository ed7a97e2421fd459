// quillon.dll as the editor meets it: loaded by LoadLibrary, entered through
// F_ApiClientInit found by its plain name, and described by the version
// resource the editor reads with GetFileVersionInfoA.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32.h"
#include "resources/version.h"

namespace {

// The path comes from the build, so the export checks and the version checks both read the same
// built DLL.
const char *const kDll = QUILLON_DLL;

// GetProcAddress matches export names exactly, so only the plain entry name may resolve; internal
// functions and decorated spellings of the entry must find nothing.
TEST(Dll, LoadsAndOffersOnlyItsEntry) {
  HMODULE dll = LoadLibraryA(kDll);
  ASSERT_NE(dll, nullptr);
  EXPECT_NE(GetProcAddress(dll, "F_ApiClientInit"), nullptr);
  for (const char *hidden : {"ClientCommand", "HostGetId", "_Z9HostGetIdjji", "IcuBound",
                             "F_ApiClientInit@32", "_F_ApiClientInit"})
    EXPECT_EQ(GetProcAddress(dll, hidden), nullptr) << hidden;
  FreeLibrary(dll);
}

TEST(Dll, TheVersionResourceDescribesTheClient) {
  DWORD handle = 0;
  // A size of zero means the file has no version resource, so the test stops before reading into
  // an empty buffer.
  DWORD size = GetFileVersionInfoSizeA(kDll, &handle);
  ASSERT_GT(size, 0u);
  std::string info(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(kDll, 0, size, &info[0]));
  struct Case {
    const char *key, *value;
  } cases[] = {
      {"ClientName", "Quillon"},
      {"ClientType", "Standard"},
      {"ClientProducts", "Maker MakerSGML"},
      {"FileDescription", "Quillon (Frame 2019 64-bit)"},
      {"FileVersion", QUILLON_FILE_VERSION},
      {"ProductVersion", QUILLON_PRODUCT_VERSION},
      {"OriginalFilename", "quillon.dll"},
  };
  for (const Case &c : cases) {
    // Every key is looked up in the single language and code page block, so a value stored under
    // another block fails this check.
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + c.key;
    char *value = nullptr;
    UINT length = 0;
    // VerQueryValueA points value into info rather than copying it, so value is read only while
    // info lives.
    ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), (void **)&value, &length)) << c.key;
    EXPECT_STREQ(value, c.value);
  }
  // These keys must be missing from the block, not merely empty, since VerQueryValueA fails only
  // for a key that is absent.
  for (const char *absent : {"ClientFacet", "ClientFormatId", "ClientVendor", "ClientSuffix",
                             "ClientInFormat", "ClientOutFormat"}) {
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + absent;
    void *value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueA(info.data(), query.c_str(), &value, &length)) << absent;
  }
  VS_FIXEDFILEINFO *fixed = nullptr;
  UINT length = 0;
  // The root path "\\" returns the fixed-size VS_FIXEDFILEINFO rather than a string.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void **)&fixed, &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_DLL);
  // The high word holds the major version and the low word the minor, so 0x00010000 is 1.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
}

}  // namespace
