// The plug-in's message handling: inter-client messages (notification 13:
// command names, "SetDocId" and "SetBookId" with their numbers) and the text
// of notification 75, which the notification sink splits into pieces.
//
// The plug-in is driven as the end-to-end suites drive it: the offline host
// plays the editor, hands the plug-in its host object through
// F_ApiClientInit, builds the menus through the sink and delivers every
// notification through the sink. The plug-in's libraries are linked into
// this program rather than loaded: one copy of the code, all of it seen by
// the fuzzer's coverage, and no library to open for each input. Each input
// gets a fresh session, so that a command one input runs never changes what
// the next one finds.
//
// The input is a sequence of texts ended by zero bytes; each is delivered as
// a message (13) and as a text to split (75), in order. A command a message
// names runs to its end on the scene below: two documents with used and
// unused formats, a keep list and a rename table, and two books of one file
// each. Alerts are confirmed and list boxes answered with the first item.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/builder.h"
#include "host/face.h"
#include "input.h"
#include "runtime/client.h"
#include "runtime/notify.h"
#include "runtime/records.h"
#include "tools/commands.h"

namespace {

[[noreturn]] void Fail(const char *what, const std::string &a, const std::string &b) {
  fprintf(stderr, "%s\n  [%s]\n  [%s]\n", what, a.c_str(), b.c_str());
  abort();
}

uint32_t Document(FmSession *s, const char *path, const char *used, const char *unused) {
  uint32_t doc = FmBuildDocument(s, path);
  FmBuildVariableFormat(s, doc, used, "def");
  FmBuildVariableFormat(s, doc, unused, "def");
  FmBuildParagraph(s, doc, "Body", (std::string("{") + used + "}").c_str());
  FmFindDoc(s, doc)->data->modified = false;
  return doc;
}

// Documents a (active) and b, a document holding a keep list and a rename
// table, and books T (active) and U of one closed file each.
FmSession *Scene() {
  FmSession *s = FmSessionNew(nullptr);
  uint32_t a = Document(s, "/m/a.fm", "Used", "Unused");
  Document(s, "/m/b.fm", "Other", "Spare");
  uint32_t lists = FmBuildDocument(s, "/m/lists.fm");
  FmBuildTable(s, lists, "Format A", {{"Formats to Keep"}, {"Used"}});
  FmBuildTable(s, lists, "Format A", {{"Original Name", "New Name"}, {"Unused", "Renamed"}});
  FmBuildClose(s, Document(s, "/m/one.fm", "Used", "Unused"));
  FmBuildClose(s, Document(s, "/m/two.fm", "Other", "Spare"));
  uint32_t t = FmBuildBook(s, "/m/T.book");
  FmBuildFile(s, t, 0, "/m/one.fm");
  uint32_t u = FmBuildBook(s, "/m/U.book");
  FmBuildFile(s, u, 0, "/m/two.fm");
  FmBuildActivate(s, a);
  FmBuildActivate(s, t);
  return s;
}

// The pieces of the split record, joined again by byte 30, are the text.
void CheckSplit(const char *text) {
  SplitNotification *record = SplitNotificationText(text);
  if (!record) Fail("SplitNotificationText: no record", text, "");
  std::string joined;
  uint32_t pieces = 0;
  for (char *piece : record->texts) {
    if (!piece) break;
    joined += (pieces++ ? "\x1e" : "") + std::string(piece);
  }
  for (uint32_t i = 0; i < record->more.count; i++) {
    if (pieces < 6) Fail("SplitNotificationText: a list before the fields are full", text, joined);
    joined += "\x1e" + std::string(record->more.items[i]);
  }
  if (joined != text) Fail("SplitNotificationText: the pieces are another text", text, joined);
  SplitNotificationFree(record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = FuzzInputOf(data, size);
  FmSession *s = Scene();
  FmHost *host = FmHostNew(s);
  PropValList registration = {};  // given, so start-up does not read this program's file
  if (F_ApiClientInit(GetModuleHandleA(nullptr), FmHostObject(host), nullptr, &registration) != 0)
    Fail("F_ApiClientInit refused the offline host", "", "");
  FmHostInitialize(host, 1);
  while (!FuzzAtEnd(&in)) {
    std::string text = FuzzText(&in);
    CheckSplit(text.c_str());
    FmHostNotify(host, FmNoteClientMessage, 0, text.c_str(), 0);
    FmHostNotify(host, NoteSplitText, 0, text.c_str(), 0);
  }
  FmHostNotify(host, FmNoteClientMessage, 0, nullptr, 0);
  FmHostNotify(host, NoteSplitText, 0, nullptr, 0);
  FmHostFree(host);
  FmSessionFree(s);
  PendingDocId = PendingBookId = 0;  // an id no command cleared would reach the next input
  return 0;
}
