#include "host/mifdoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/builder.h"
#include "icu_setup.h"

namespace {

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Write(FmSession *s, uint32_t doc) {
  std::string out;
  EXPECT_EQ(1, FmMifWriteDocument(s, doc, [](void *context, const char *data, size_t size) {
    static_cast<std::string *>(context)->append(data, size);
    return 1;
  }, &out));
  return out;
}

class MifDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBuiltIcuData();
    s = FmSessionNew(nullptr);
  }
  void TearDown() override { FmSessionFree(s); }
  uint32_t Read(const std::string &bytes) {
    uint32_t doc = 0;
    MifError error;
    EXPECT_EQ(FmOk, FmMifReadDocument(s, "C:\\doc.mif", bytes, &doc, &error)) << error.message;
    return doc;
  }
  FmSession *s;
};

TEST_F(MifDoc, SamplesRoundTrip) {
  const char *dir = "/work/shared/mif-samples";
  if (!std::filesystem::exists(dir)) GTEST_SKIP();
  for (auto &entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".mif") continue;
    std::string bytes = Slurp(entry.path());
    uint32_t doc = Read(bytes);
    ASSERT_NE(0u, doc) << entry.path();
    EXPECT_TRUE(bytes == Write(s, doc)) << entry.path();
    printf("%s: %zu formats\n%s", entry.path().c_str(), FmVariableFormatNames(s, doc).size(), FmDescribeDocument(s, doc).substr(0, 1500).c_str());
  }
}

}  // namespace
