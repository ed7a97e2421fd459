// What the end-to-end suites share: the built plug-in library loaded into
// an offline host exactly as the runner and the editor load it (the library
// opened, F_ApiClientInit called with its handle and the host object), and
// a log of everything a user would see.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "host/paths.h"
#include "icu_setup.h"
#include "tools/commands.h"

struct Plugin : ::testing::Test {
  FmSession *s = nullptr;
  FmHost *host = nullptr;
  FmClientLibrary library;
  std::string log;  // alerts, list boxes, status lines, console text and saves, in order

  Plugin() { Start(); }
  ~Plugin() override { Stop(); }

  // A fresh session with the plug-in loaded, its menus not yet built.
  void Start() {
    s = FmSessionNew(nullptr);
    FmSessionOnEvent(s, Record, this);
    host = FmHostNew(s);
    std::string message;
    bool loaded = FmHostLoadClient(host, QUILLON_PLUGIN, &library, &message);
    EXPECT_TRUE(loaded) << message;
    EXPECT_EQ(library.result, 0);
  }
  void Stop() {
    FmHostFree(host);  // the sink goes first: its code is in the library
    FmHostUnloadClient(&library);
    FmSessionFree(s);
    log.clear();
  }
  void Restart() {
    Stop();
    Start();
  }
  void Initialize() { FmHostInitialize(host, 1); }

  static void Record(void *context, const FmEvent &e) {
    std::string &log = static_cast<Plugin *>(context)->log;
    static const char *const kTypes[] = {"alert",   "choice", "status",     "console",
                                         "saved",   "open failed", "save failed"};
    log += std::string(kTypes[e.type]) + " " + std::to_string(e.kind) + " " +
           std::to_string(e.answer) + ": " + *e.text + "\n";
  }

  std::string Client(const char *native) { return FmPathToClient(native); }

  std::vector<uint32_t> OpenDocuments() { return FmOpenDocuments(s); }
  // The open documents that were not open before: the command's output.
  std::vector<uint32_t> NewDocuments(const std::vector<uint32_t> &before) {
    std::vector<uint32_t> made;
    for (uint32_t d : OpenDocuments()) {
      bool old = false;
      for (uint32_t b : before) old = old || b == d;
      if (!old) made.push_back(d);
    }
    return made;
  }
  std::string Describe(uint32_t doc) { return FmDescribeDocument(s, doc); }
  // Every open document, named and described.
  std::string DescribeAll() {
    std::string out;
    for (uint32_t d : OpenDocuments())
      out += "== " + FmGetString(s, 0, d, FmPropName) + "\n" + Describe(d);
    return out;
  }
  std::vector<std::string> FormatNames(uint32_t doc) { return FmVariableFormatNames(s, doc); }

  // Runs a command and answers the one document it made ("" when none, or
  // when it made more than one).
  std::string Output(int32_t command) {
    std::vector<uint32_t> before = OpenDocuments();
    FmHostCommand(host, command);
    std::vector<uint32_t> made = NewDocuments(before);
    return made.size() == 1 ? Describe(made[0]) : std::string();
  }

  // A document file on the host's disk, closed: user formats (a leading '*'
  // marks a system one) and a paragraph using each name in `uses`.
  std::string FileOf(const char *native, const std::vector<std::string> &formats,
                     const std::vector<std::string> &uses) {
    uint32_t doc = OpenDocOf(native, formats, uses);
    FmBuildClose(s, doc);
    return native;
  }
  uint32_t OpenDocOf(const char *native, const std::vector<std::string> &formats,
                     const std::vector<std::string> &uses) {
    uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, native);  // only the formats asked for
    for (const std::string &f : formats)
      FmBuildVariableFormat(s, doc, f.c_str() + (f[0] == '*'), "def", f[0] == '*');
    std::string text;
    for (const std::string &u : uses) text += "{" + u + "}";
    if (!text.empty()) FmBuildParagraph(s, doc, "Body", text.c_str());
    return doc;
  }
  // A book of files, open; a name ending in '/' starts a group, "end" ends it.
  uint32_t BookOf(const char *native, const std::vector<std::string> &files) {
    uint32_t book = FmBuildBook(s, native);
    std::vector<uint32_t> parents = {0};
    for (const std::string &f : files) {
      if (f == "end")
        parents.pop_back();
      else if (f.back() == '/')
        parents.push_back(FmBuildGroup(s, book, parents.back(), f.c_str()));
      else
        FmBuildFile(s, book, parents.back(), f.c_str());
    }
    return book;
  }
};
