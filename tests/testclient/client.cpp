// A small plug-in for the offline host's own tests: the runtime with a "Test"
// menu of four commands that use alerts, list boxes, the console, status
// lines and an output document, and one inter-client message.
#include "runtime/client.h"

#include <cstring>

#include "runtime/callbacks.h"
#include "runtime/hostapi.h"
#include "runtime/propval.h"
#include "util/memory.h"

namespace {

// Object-kind and property codes as the host numbers them; they are only passed on to Host calls.
const int32_t kKindMenu = 55;
const int32_t kKindParagraphFormat = 32;
const int32_t kPropActiveDoc = 51, kPropActiveBook = 52, kPropName = 20, kPropStatusLine = 108;
const int32_t kPropMainFlow = 422, kPropLastTextFrame = 1170, kPropLastParagraph = 973;

// Appends a line to the end of the document's main flow: the text goes into the last paragraph,
// that paragraph takes the named paragraph format, and then a newline ends it. The format is set
// before the newline so it lands on the paragraph holding the text, and the next call finds a
// fresh last paragraph.
void WriteLine(uint32_t doc, const char *text, const char *format) {
  uint32_t flow = HostGetId(0, doc, kPropMainFlow);
  uint32_t p = HostGetId(doc, HostGetId(doc, flow, kPropLastTextFrame), kPropLastParagraph);
  TextLoc where{p, 0};
  // HostAddText returns the location just after the added text, which is where the newline goes.
  TextLoc after = HostAddText(doc, &where, text);
  PropValList props = HostGetProps(doc, HostGetNamedObject(doc, kKindParagraphFormat, format));
  HostSetProps(doc, p, &props);
  // The property list read from the named format is freed once it has been copied onto the
  // paragraph.
  PropValListFree(&props);
  HostAddText(doc, &after, "\n");
}

void Report() {
  uint32_t doc = HostGetId(0, 0, kPropActiveDoc);
  // Without an active document only the alert is shown, and no output document is made.
  if (!doc) {
    HostAlert("Please open a document first.", 2);
    return;
  }
  uint32_t book = HostGetId(0, 0, kPropActiveBook);
  // The status line is set and cleared only when a book is active.
  if (book) HostSetString(0, book, kPropStatusLine, "Examining: the active document");
  uint32_t out = HostNewCustomDocument(0x2400000, 0x3180000, 1, 0x480000, 0x480000, 0x480000,
                                       0x480000, 0x480000, 0, 1);
  char *name = HostGetString(0, doc, kPropName);
  WriteLine(out, name, "Heading1");
  WriteLine(out, "Reported.", "Body");
  // The host's string is freed only after both lines are written, since the heading uses it.
  MemFree(name);
  HostConsolePrint("Could not open file:");
  HostConsolePrint("Z:\\nowhere.fm");
  HostConsolePrint("\n");
  if (book) HostSetString(0, book, kPropStatusLine, "");
}

void Ask() {
  // Any nonzero answer from the first alert stops here.
  if (HostAlert("Go on?", 1) != 0) return;
  char a[] = "Empty", b[] = "Full";
  char *items[] = {a, b};
  StringList list{2, 0, items};
  int32_t index = -1;
  // The choice is reported only when the list call returns 0; index 0 means "Empty", and any other
  // index means "Full".
  if (HostChooseFromList(&index, "Choose a list type", &list, -1) == 0)
    HostAlert(index ? "Chose Full." : "Chose Empty.", 2);
}

}  // namespace

void ClientInitialize(int32_t kind) {
  // Menus are built only for kind 1, but notification 13 is enabled on every call.
  if (kind == 1) {
    uint32_t main = HostGetNamedObject(0, kKindMenu, "!MakerMainMenu");
    uint32_t menu = HostDefineAndAddMenu(main, "TestTools", "Test");
    HostDefineAndAddCommand(1, menu, "SayHello", "Say Hello", "");
    HostDefineAndAddCommand(2, menu, "Report", "Report Document", "");
    HostDefineAndAddCommand(3, menu, "Ask", "Ask Questions", "");
    uint32_t bookMain = HostGetNamedObject(0, kKindMenu, "!BookMainMenu");
    uint32_t bookMenu = HostDefineAndAddMenu(bookMain, "TestToolsBook", "Test");
    HostDefineAndAddCommand(4, bookMenu, "SayHelloBook", "Say Hello", "");
    ClientSetReturnFlag();
  }
  HostSetNotification(13, 1);
}

int32_t ClientCommand(int32_t command) {
  if (command == 1) HostAlert("Hello from the document menu.", 2);
  if (command == 4) HostAlert("Hello from the book menu.", 2);
  if (command == 2) Report();
  if (command == 3) Ask();
  // The return flag is set after every command, including numbers that match none of the four.
  ClientSetReturnFlag();
  return 0;
}

void ClientNotify(int32_t notification, uint32_t, const char *text, int32_t) {
  // Notification 13 carrying the text "SayHelloMessage" runs command 1 as if it came from the
  // menu. A null text is skipped before strcmp.
  if (notification == 13 && text && strcmp(text, "SayHelloMessage") == 0) ClientCommand(1);
}
