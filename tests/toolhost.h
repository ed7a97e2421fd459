// What the suites of the tools' units share: the tools linked into the test
// and connected straight to an offline host's face (as start-up connects
// them), the host's console behind the utility library's console, and small
// readers of what the host holds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "host/paths.h"
#include "icu_setup.h"
#include "runtime/client.h"
#include "runtime/hostapi.h"
#include "util/console.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/strlist.h"

inline void ConsoleToHostForTests(const char *text) { HostConsolePrint(text); }

struct ToolHost : ::testing::Test {
  FmSession *s = FmSessionNew(nullptr);
  FmHost *host = FmHostNew(s);

  ToolHost() {
    UseBuiltIcuData();  // FrameRoman text reaches the host's console as UTF-8
    SetEncoding("FrameRoman");
    ClientState.interfaces[HostApi0] = FmHostObject(host);
    ConsoleHandler = ConsoleToHostForTests;
  }
  ~ToolHost() override {
    MemFailAfter(-1);
    ConsoleHandler = nullptr;
    ClientState.interfaces[HostApi0] = nullptr;
    FmHostFree(host);
    FmSessionFree(s);
  }

  // The paragraphs of a document as "[Format] text" lines, tables as grids.
  std::string Describe(uint32_t doc) { return FmDescribeDocument(s, doc); }

  std::vector<std::string> FormatNames(uint32_t doc) { return FmVariableFormatNames(s, doc); }
  std::vector<uint32_t> OpenDocuments() { return FmOpenDocuments(s); }

  std::string Client(const char *native) { return FmPathToClient(native); }
};

// With the process encoding UTF-8 console text reaches the host unconverted,
// so a console line can be written while every allocation fails.
struct Utf8Console {
  Utf8Console() { SetEncoding("UTF-8"); }
  ~Utf8Console() { SetEncoding("FrameRoman"); }
};

// A StrList from names, and its items back.
inline StrList *MakeList(const std::vector<std::string> &names) {
  StrList *list = StrListNew(1, 1);
  for (const std::string &n : names) StrListAppend(list, n.c_str());
  return list;
}

inline std::vector<std::string> Items(const StrList *list) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < StrListCount(list); i++) out.push_back(StrListGet(list, i));
  return out;
}
