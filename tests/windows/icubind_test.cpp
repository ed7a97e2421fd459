// The run-time binding of ICU: module names, plain and suffixed exports,
// the places searched, and the answers when there is no ICU. The stand-in
// ICU DLLs lie in QUILLON_FAKE_ICU_DIR: icuuc72.dll and icuin72.dll with
// suffixed names, combined\icu.dll with plain names.
#include "util/icu/binding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "util/collate.h"
#include "util/encoding.h"
#include "util/mbstr.h"
#include "util/memory.h"

namespace {

const std::string kFakes = QUILLON_FAKE_ICU_DIR;

// The address a function pointer was bound to.
template <typename F>
void *Address(F function) {
  return reinterpret_cast<void *>(reinterpret_cast<IcuAnyFunction>(function));
}

void *Export(HMODULE module, const char *name) { return Address(GetProcAddress(module, name)); }

HMODULE Load(const std::string &name) {
  return LoadLibraryExA((kFakes + "\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Wine has no ICU, and this program loads none before its first ICU call:
// the documented failure values. Runs first, before any stand-in is loaded.
TEST(IcuAbsent, TheFailureValuesApply) {
  ASSERT_EQ(IcuBound()->strlen, nullptr);
  IcuError error = IcuZeroError;
  EXPECT_EQ(IcuConverterOpen("UTF-8", &error), nullptr);
  EXPECT_TRUE(IcuFailure(error));
  error = IcuZeroError;
  EXPECT_EQ(IcuCollatorOpen(nullptr, &error), nullptr);
  EXPECT_EQ(CollateCompare("a", "b"), 0);  // a collator that cannot be opened: equal
  char *converted = ConvertText("caf\xC3\xA9", "UTF-8", "ISO-8859-1", 0, 0);
  ASSERT_NE(converted, nullptr);
  EXPECT_STREQ(converted, "");  // the run is dropped
  MemFree(converted);
  converted = ConvertText("a\tb", "UTF-8", "ISO-8859-1", 0, 0);
  EXPECT_STREQ(converted, "\t");  // control characters bypass the converter
  MemFree(converted);
  EXPECT_EQ(IcuToLower('A'), 'a');  // ASCII still known
  EXPECT_EQ(IcuToLower(0xC9), 0xC9);
  EXPECT_EQ(IcuCharDigitValue(0x663), -1);
  IcuSetDataDirectory("C:\\fm\\icu_data");  // remembered all the same
  EXPECT_STREQ(IcuGetDataDirectory(), "C:\\fm\\icu_data");
}

TEST(IcuModules, KindsByName) {
  struct Case {
    const char *name;
    IcuModuleKind kind;
  } cases[] = {
      {"icuuc72.dll", IcuCommonModule},     {"ICUUC.DLL", IcuCommonModule},
      {"libicuuc72.dll", IcuCommonModule},  {"C:\\fm\\icuuc72d.dll", IcuCommonModule},
      {"icuin72.dll", IcuI18nModule},       {"icui18n72.dll", IcuI18nModule},
      {"libicuin69.dll", IcuI18nModule},    {"icu.dll", IcuCombinedModule},
      {"C:\\Windows\\System32\\ICU.DLL", IcuCombinedModule},
      {"icudt72.dll", IcuNotIcu},           {"icuio72.dll", IcuNotIcu},
      {"icuuc72.txt", IcuNotIcu},           {"myicuuc72.dll", IcuNotIcu},
      {"icuucx.dll", IcuNotIcu},            {"icu2.dll", IcuNotIcu},
      {"", IcuNotIcu},                      {nullptr, IcuNotIcu},
  };
  for (const Case &c : cases) EXPECT_EQ(IcuModuleKindOf(c.name), c.kind) << (c.name ? c.name : "null");
}

TEST(IcuModules, SuffixedNamesFromTwoModules) {
  HMODULE common = Load("icuuc72.dll"), i18n = Load("icuin72.dll");
  ASSERT_NE(common, nullptr);
  ASSERT_NE(i18n, nullptr);
  IcuFunctions f;
  ASSERT_TRUE(IcuBindModules(common, i18n, &f));
  EXPECT_EQ(f.strlen(L"abc"), 3);
  EXPECT_EQ(f.toLower(0xC9), 0xE9);
  EXPECT_EQ(Address(f.strlen), Export(common, "u_strlen_72"));
  ASSERT_NE(f.collatorOpen, nullptr);
  IcuError error = IcuZeroError;
  IcuCollator *collator = f.collatorOpen(nullptr, &error);
  f.setStrength(collator, IcuSecondary);
  EXPECT_EQ(f.strcoll(collator, L"ABC", -1, L"abc", -1), 0);
  f.collatorClose(collator);

  ASSERT_TRUE(IcuBindModules(common, nullptr, &f));  // no collation: the rest still binds
  EXPECT_EQ(f.collatorOpen, nullptr);
  EXPECT_NE(f.converterOpen, nullptr);
  FreeLibrary(i18n);
  FreeLibrary(common);
}

TEST(IcuModules, PlainNamesFromOneModule) {
  HMODULE combined = Load("combined\\icu.dll");
  ASSERT_NE(combined, nullptr);
  IcuFunctions f;
  ASSERT_TRUE(IcuBindModules(combined, combined, &f));
  EXPECT_EQ(Address(f.converterOpen), Export(combined, "ucnv_open"));
  EXPECT_NE(f.strcoll, nullptr);
  FreeLibrary(combined);
}

TEST(IcuModules, AModuleWithoutTheCommonFunctionsBindsNothing) {
  HMODULE i18n = Load("icuin72.dll");
  ASSERT_NE(i18n, nullptr);
  IcuFunctions f;
  f.strlen = reinterpret_cast<int32_t (*)(const IcuUnit *)>(1);  // cleared on failure
  EXPECT_FALSE(IcuBindModules(i18n, i18n, &f));
  EXPECT_EQ(f.strlen, nullptr);
  EXPECT_EQ(f.collatorOpen, nullptr);
  EXPECT_FALSE(IcuBindModules(GetModuleHandleA("kernel32.dll"), nullptr, &f));
  EXPECT_FALSE(IcuBindModules(nullptr, nullptr, &f));
  FreeLibrary(i18n);
}

TEST(IcuPlaces, ADirectoryWithTheCommonModuleAndItsSibling) {
  IcuFunctions f;
  ASSERT_TRUE(IcuBindDirectory(kFakes.c_str(), &f));
  EXPECT_EQ(f.toUpper(0xE9), 0xC9);
  EXPECT_NE(f.collatorOpen, nullptr);  // icuin72.dll found beside icuuc72.dll
  HMODULE common = GetModuleHandleA((kFakes + "\\icuuc72.dll").c_str());
  EXPECT_NE(common, nullptr);  // stays loaded for what was bound
  EXPECT_EQ(Address(f.toUpper), Export(common, "u_toupper_72"));
}

TEST(IcuPlaces, DirectoriesWithoutIcu) {
  IcuFunctions f;
  std::string empty = (std::filesystem::temp_directory_path() / "quillon-no-icu").string();
  std::filesystem::create_directories(empty);
  EXPECT_FALSE(IcuBindDirectory(empty.c_str(), &f));
  EXPECT_FALSE(IcuBindDirectory((empty + "\\missing").c_str(), &f));
  EXPECT_FALSE(IcuBindDirectory(std::string(400, 'x').c_str(), &f));
  std::filesystem::remove_all(empty);
}

// Loaded modules come first: the stand-in loaded by hand is found among them.
TEST(IcuPlaces, ModulesAlreadyLoaded) {
  IcuFunctions f;
  HMODULE combined = Load("combined\\icu.dll");
  ASSERT_TRUE(IcuBindLoaded(&f));
  EXPECT_NE(f.strlen, nullptr);
  FreeLibrary(combined);
}

}  // namespace
