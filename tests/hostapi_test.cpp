/*
 * Checks the runtime's host-call wrappers against a FakeHost. A table of WrapperCase entries
 * gives, for each wrapper, the interface slot it must call, how the host should see its arguments,
 * what the fake writes into the out arguments, and the described result on success, on a host
 * error and on a failed call. The Wrappers fixture installs the fake's interface in ClientState
 * and seeds HostErrorCode with 555, so a success can be seen to leave it alone; Run programs the
 * fake's HRESULT, error and answers before each call. The Result overloads turn each return type
 * into text and free what the wrapper handed over. Further tests cover who frees host blocks,
 * failed copies under MemFailAfter, the return lists kept by open and save, and name conversion in
 * HostSaveFile.
 */
#include "runtime/hostapi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakehost.h"
#include "icu_setup.h"
#include "runtime/client.h"
#include "runtime/propval.h"
#include "util/encoding.h"
#include "util/memory.h"

namespace {

// ---- Describing results (and freeing them) -------------------------------------------------

std::string Result(int32_t v) { return Describe(v); }
std::string Result(uint32_t v) { return Describe(v); }
std::string Result(TextLoc loc) { return Describe(loc); }
// Describing through a pointer adds a leading "&", as in the argument strings, and substr(1) drops
// it so a returned range reads "range(...)".
std::string Result(TextRange r) { return Describe(static_cast<const TextRange *>(&r)).substr(1); }

// Text that a wrapper returns belongs to the caller and is released with MemFree after it is
// described. A null pointer describes as "null".
std::string Result(char *text) {
  std::string described = Describe(text);
  MemFree(text);
  return described;
}

// Each entry shows its number, then its quoted name if it has one, then "=" and the value for
// string and int values only, giving for example props(20="Body",0"Named"=5). The list is freed
// afterwards.
std::string Result(PropValList list) {
  std::string described = "props(";
  for (uint32_t i = 0; i < list.count; i++) {
    const PropVal &entry = list.items[i];
    described += (i ? "," : "") + std::to_string(entry.prop.number);
    if (entry.prop.name) described += Describe(entry.prop.name);
    if (entry.value.type == ValueString) described += "=" + Describe(entry.value.payload.text);
    if (entry.value.type == ValueInt) described += "=" + Describe(entry.value.payload.intValue);
  }
  PropValListFree(&list);
  return described + ")";
}

std::string Result(TextItemList list) {
  std::string described = "items(";
  for (uint32_t i = 0; i < list.count; i++) {
    const TextItem &item = list.items[i];
    described += (i ? "," : "") + std::to_string(item.offset) + ":";
    // String items show their text, and other items show their data number.
    described += item.type == TextItemString ? Describe(item.text) : std::to_string(item.data);
  }
  TextItemListFree(&list);
  return described + ")";
}

std::string Result(MetricList list) {
  std::string described = "metrics(";
  for (uint32_t i = 0; i < list.count; i++)
    described += (i ? "," : "") + std::to_string(list.items[i] / 0x10000);
  MemFree(list.items);
  return described + ")";
}

// ---- Host answers ------------------------------------------------------------------------------

PropValList HostProps() {
  // Blocks are made with CoTaskMemAlloc, as the host's would be. Zeroing them first leaves every
  // pointer and number not set below at null or 0.
  PropVal *items = static_cast<PropVal *>(CoTaskMemAlloc(2 * sizeof(PropVal)));
  memset(items, 0, 2 * sizeof(PropVal));
  items[0].prop.number = 20;
  items[0].value.type = ValueString;
  items[0].value.payload.text = HostText("Body");
  items[1].prop.name = HostText("Named");  // number 0: the entry owns its name
  items[1].value.type = ValueInt;
  items[1].value.payload.intValue = 5;
  return PropValList{2, 0, items};
}

TextItemList HostItems() {
  TextItem *items = static_cast<TextItem *>(CoTaskMemAlloc(2 * sizeof(TextItem)));
  items[0] = TextItem{0, TextItemString, {HostText("Hello")}};
  // A non-string item carries a number in data, which Result shows in place of text.
  items[1] = TextItem{5, 8, {nullptr}};
  items[1].data = 1234;
  return TextItemList{2, 0, items};
}

// These are globals so that their addresses stay valid while wrappers pass them on to the host.
char title[] = "Title", first[] = "a", second[] = "b";
char *choices[] = {first, second};
StringList choiceList = {2, 0, choices};
TextLoc where = {5, 0};
// The range's end, TextOffsetEnd, appears as 1342177280 in the recorded arguments.
TextRange range = {{5, 0}, {5, TextOffsetEnd}};
int32_t widths[] = {0x480000, 0x900000};
MetricList widthList = {2, 0, widths};

// A one-entry list, 4=1, used as parameters where a wrapper forwards a caller's list; it is
// recorded as &props(1).
PropValList OneProp() {
  PropValList list = {};
  PropValListSetInt(&list, 4, 1);
  return list;
}

// ---- The table ---------------------------------------------------------------------------------

struct WrapperCase {
  const char *name;
  std::function<std::string()> call;  // runs the wrapper, describes its result
  // The host interface slot that the wrapper must call.
  int slot;
  std::string args;                   // as the host received them
  // Writes the host's answers into the out arguments; when null, no out argument is written.
  std::function<void(void **args)> respond;
  std::string success;                // host error 0
  std::string hostError;              // host error 7: HostErrorCode becomes 7
  std::string failure;                // failed call or no connection
  // False for wrappers whose host error does not reach HostErrorCode; for those, the host-error
  // result matches the success result.
  bool hasErrorOut = true;
};

template <typename T>
std::function<void(void **)> Out(int index, T value) {
  return [index, value](void **args) { *OutArg<T>(args, index) = value; };
}

std::vector<WrapperCase> Cases() {
  // Static, so the list passed by pointer is built once and outlives every case.
  static PropValList params = OneProp();
  return {
      {"SetNotification", [] { return Result(HostSetNotification(13, 1)); }, 8, "13,1,out", nullptr,
       "0", "7", "-1"},
      {"DefineMenu", [] { return Result(HostDefineMenu("Tag", "Label")); }, 13,
       "\"Tag\",\"Label\",out,out", Out<uint32_t>(3, 41), "41", "0", "0"},
      {"AddCommandToMenu", [] { return Result(HostAddCommandToMenu(5, 6)); }, 14, "5,6,out", nullptr,
       "0", "7", "-1"},
      {"AddMenuToMenu", [] { return Result(HostAddMenuToMenu(5, 6)); }, 15, "5,6,out", nullptr, "0",
       "7", "-1"},
      {"DefineAndAddMenu", [] { return Result(HostDefineAndAddMenu(5, "T", "L")); }, 16,
       "5,\"T\",\"L\",out,out", Out<uint32_t>(4, 42), "42", "0", "0"},
      {"Alert", [] { return Result(HostAlert("Sure?", AlertConfirm)); }, 20, "\"Sure?\",1,out",
       Out<int32_t>(2, 1), "1", "1", "-1", false},
      {"ConsolePrint", [] { return Result(HostConsolePrint("hi")); }, 24, "\"hi\",out", nullptr, "0",
       "7", "-1"},
      {"ChooseFromList",
       [] {
         // Starts at -5 so that a failure can be seen to leave the index untouched, as the "-1 -5"
         // failure result shows.
         int32_t index = -5;
         int32_t result = HostChooseFromList(&index, title, &choiceList, -1);
         return Result(result) + " " + Result(index);
       },
       26, "out,out,\"Title\",&strings(2),-1",
       [](void **args) {
         *OutArg<int32_t>(args, 0) = 0;
         *OutArg<int32_t>(args, 1) = 1;
       },
       "0 1", "0 1", "-1 -5", false},
      {"OpenDocument",
       [] { return Result(HostOpenDocument("a.fm", &params, nullptr)); }, 32,
       "\"a.fm\",&props(1),out,out,out", Out<uint32_t>(3, 9), "9", "0", "0"},
      {"SaveDocument",
       [] { return Result(HostSaveDocument(9, "b.fm", &params, nullptr)); }, 33,
       "9,\"b.fm\",&props(1),out,out,out", Out<uint32_t>(4, 9), "9", "0", "0"},
      {"NewCustomDocument",
       [] {
         // The argument string prints these values in decimal, for example 0x2400000 as 37748736
         // and 0x120000 as 1179648.
         return Result(HostNewCustomDocument(0x2400000, 0x3180000, 1, 0x120000, 0x480000, 0x480000,
                                             0x480000, 0x480000, 1, 1));
       },
       34, "37748736,51904512,1,1179648,4718592,4718592,4718592,4718592,1,1,out,out",
       Out<uint32_t>(11, 10), "10", "0", "0"},
      {"CloseDocument", [] { return Result(HostCloseDocument(9, 1)); }, 35, "9,1,out", nullptr, "0",
       "7", "-1"},
      {"RedisplayDocument", [] { return Result(HostRedisplayDocument(9)); }, 66, "9,out", nullptr,
       "0", "7", "-1"},
      {"DeleteObject", [] { return Result(HostDeleteObject(9, 10)); }, 67, "9,10,out", nullptr, "0",
       "7", "-1"},
      {"GetNamedObject", [] { return Result(HostGetNamedObject(9, 29, "Name")); }, 68,
       "9,29,\"Name\",out,out", Out<uint32_t>(4, 77), "77", "0", "0"},
      {"AddText", [] { return Result(HostAddText(9, &where, "text")); }, 73,
       "9,&loc(5,0),\"text\",out,out", Out<TextLoc>(4, TextLoc{5, 4}), "loc(5,4)", "loc(0,0)",
       "loc(0,0)"},
      {"GetText", [] { return Result(HostGetText(9, &range, 1)); }, 110,
       "9,&range(loc(5,0),loc(5,1342177280)),1,out,out",
       [](void **args) { *OutArg<TextItemList>(args, 4) = HostItems(); },
       "items(0:\"Hello\",5:1234)", "items()", "items()"},
      {"NewTable", [] { return Result(HostNewTable(9, "Format A", 2, 3, 1, 0, where)); }, 140,
       "9,\"Format A\",2,3,1,0,loc(5,0),out,out", Out<uint32_t>(8, 88), "88", "0", "0"},
      {"DefineAndAddCommand", [] { return Result(HostDefineAndAddCommand(2, 41, "Tag", "Label", "")); },
       164, "2,41,\"Tag\",\"Label\",\"\",out,out", Out<uint32_t>(6, 99), "99", "0", "0"},
      {"GetProps", [] { return Result(HostGetProps(9, 10)); }, 83, "9,10,out,out",
       [](void **args) { *OutArg<PropValList>(args, 3) = HostProps(); },
       "props(20=\"Body\",0\"Named\"=5)", "props()", "props()"},
      {"SetProps",
       [] {
         // Setters return nothing, so each such case reports "none" and is checked only through
         // the recorded call and the error code.
         HostSetProps(9, 10, &params);
         return std::string("none");
       },
       84, "9,10,&props(1),out", nullptr, "none", "none", "none"},
      {"GetInt", [] { return Result(HostGetInt(9, 10, 155)); }, 85, "9,10,&ident(155,null),out,out",
       Out<int32_t>(4, -3), "-3", "0", "0"},
      {"SetInt",
       [] {
         HostSetInt(9, 10, 155, 4);
         return std::string("none");
       },
       86, "9,10,&ident(155,null),4,out", nullptr, "none", "none", "none"},
      {"GetId", [] { return Result(HostGetId(0, 0, 51)); }, 89, "0,0,&ident(51,null),out,out",
       Out<uint32_t>(4, 12), "12", "0", "0"},
      {"SetId",
       [] {
         HostSetId(0, 5, 1923, 6);
         return std::string("none");
       },
       90, "0,5,&ident(1923,null),6,out", nullptr, "none", "none", "none"},
      {"GetTextRange", [] { return Result(HostGetTextRange(9, 0, 109)); }, 95,
       "9,0,&ident(109,null),out,out", Out<TextRange>(4, TextRange{{3, 1}, {3, 4}}),
       "range(loc(3,1),loc(3,4))", "range(loc(0,0),loc(0,0))", "range(loc(0,0),loc(0,0))"},
      {"SetTextRange",
       [] {
         HostSetTextRange(9, 0, 109, &range);
         return std::string("none");
       },
       96, "9,0,&ident(109,null),&range(loc(5,0),loc(5,1342177280)),out", nullptr, "none", "none",
       "none"},
      {"GetString", [] { return Result(HostGetString(0, 0, 89)); }, 97, "0,0,&ident(89,null),out,out",
       [](void **args) { *OutArg<char *>(args, 4) = HostText("C:\\FM"); }, "\"C:\\FM\"", "null",
       "null"},
      {"SetString",
       [] {
         HostSetString(9, 10, 20, "New");
         return std::string("none");
       },
       98, "9,10,&ident(20,null),\"New\",out", nullptr, "none", "none", "none"},
      {"GetMetrics", [] { return Result(HostGetMetrics(9, 10, 1345)); }, 101,
       "9,10,&ident(1345,null),out,out",
       [](void **args) {
         *OutArg<MetricList>(args, 4) = MetricList{2, 0, HostArray<int32_t>({0x480000, 0x900000})};
       },
       "metrics(72,144)", "metrics()", "metrics()"},
      {"SetMetrics",
       [] {
         HostSetMetrics(9, 10, 1345, &widthList);
         return std::string("none");
       },
       102, "9,10,&ident(1345,null),&metrics(2),out", nullptr, "none", "none", "none"},
  };
}

// Points the client's connection at the fake host's interface for each test and clears it
// afterwards, so no test sees another test's host.
class Wrappers : public ::testing::Test {
 protected:
  FakeHost host;

  void SetUp() override {
    ClientState = ClientConnection{};
    ClientState.interfaces[HostApi0] = host.Unknown();
    HostErrorCode = 555;  // an earlier failure that success must not clear
  }
  void TearDown() override {
    ClientState = ClientConnection{};
    HostErrorCode = 0;
  }

  // Runs the case once with the host answering `result` and error `err`.
  std::string Run(const WrapperCase &c, HRESULT result, int32_t err) {
    host.calls.clear();
    host.result = result;
    host.err = err;
    // Cases without a responder write no out argument.
    host.respond = [&c](int, void **args) {
      if (c.respond) c.respond(args);
    };
    // Reset before each call so that each run's check on the error code sees only that run.
    HostErrorCode = 555;
    return c.call();
  }
};

TEST_F(Wrappers, EveryWrapperFollowsTheCommonFrame) {
  for (const WrapperCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c, S_OK, 0), c.success);
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].slot, c.slot);
    EXPECT_EQ(host.calls[0].args, c.args);
    EXPECT_EQ(HostErrorCode, 555) << "success must leave the error code alone";

    EXPECT_EQ(Run(c, S_FALSE, 0), c.success) << "S_FALSE is a success";

    // A host error of 7 changes only the error code and the shape of the result.
    EXPECT_EQ(Run(c, S_OK, 7), c.hostError);
    EXPECT_EQ(HostErrorCode, c.hasErrorOut ? 7 : 555);

    // This failing HRESULT is recorded as -88, unlike the general failures below, which record -1.
    EXPECT_EQ(Run(c, (HRESULT)0x8001010A, 0), c.failure);
    EXPECT_EQ(HostErrorCode, -88);

    EXPECT_EQ(Run(c, E_FAIL, 0), c.failure);
    EXPECT_EQ(HostErrorCode, -1);
    EXPECT_EQ(Run(c, (HRESULT)0x80070057, 0), c.failure);
    EXPECT_EQ(HostErrorCode, -1);

    // With no interface installed, the wrapper fails with -1 without calling the host at all.
    ClientState.interfaces[HostApi0] = nullptr;
    EXPECT_EQ(Run(c, S_OK, 0), c.failure);
    EXPECT_EQ(HostErrorCode, -1);
    EXPECT_TRUE(host.calls.empty());
    ClientState.interfaces[HostApi0] = host.Unknown();
  }
}

TEST_F(Wrappers, ChooseFromListFailsWhenTheUserCancels) {
  // A first out argument of 1 is taken as a cancel: the wrapper returns -1 but leaves the error
  // code alone.
  host.respond = [](int, void **args) { *OutArg<int32_t>(args, 0) = 1; };
  int32_t index = 0;
  EXPECT_EQ(HostChooseFromList(&index, title, &choiceList, 0), -1);
  EXPECT_EQ(HostErrorCode, 555);
}

TEST_F(Wrappers, AnEmptyTextIsANewEmptyText) {
  // The host hands back an empty string rather than null.
  host.respond = [](int, void **args) { *OutArg<char *>(args, 4) = HostText(""); };
  char *text = HostGetString(9, 10, 20);
  // The empty string comes back as a new block that the caller frees, not as null.
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  MemFree(text);
}

TEST_F(Wrappers, NullAndEmptyAnswersFromTheHost) {
  // No text, no metrics, a count without an array: nothing to copy, nothing to free.
  EXPECT_EQ(HostGetString(9, 10, 20), nullptr);
  // No responder is set here, so the host writes nothing and both results come back empty.
  MetricList metrics = HostGetMetrics(9, 10, 1345);
  EXPECT_EQ(metrics.count, 0u);
  EXPECT_EQ(metrics.items, nullptr);
  host.respond = [](int slot, void **args) {
    // Counts that come without an array are treated as empty lists.
    if (slot == 83) *OutArg<PropValList>(args, 3) = PropValList{3, 0, nullptr};
    if (slot == 110) *OutArg<TextItemList>(args, 4) = TextItemList{2, 0, nullptr};
  };
  EXPECT_EQ(Result(HostGetProps(9, 10)), "props()");
  EXPECT_EQ(Result(HostGetText(9, &range, 1)), "items()");
  // Empty answers are not errors.
  EXPECT_EQ(HostErrorCode, 555);
}

// With the host keeping its memory, the runtime copies and never frees: the
// test frees the host's blocks itself, so a second free would be caught.
TEST_F(Wrappers, BlocksTheHostKeepsAreCopiedButNotFreed) {
  // The host keeps its own blocks, so the runtime must copy each answer and free none of them.
  ClientState.hostOwnsMemory = 1;
  char *hostText = nullptr;
  PropValList hostProps = {};
  TextItemList hostItems = {};
  int32_t *hostMetrics = nullptr;
  host.respond = [&](int slot, void **args) {
    if (slot == 97) *OutArg<char *>(args, 4) = hostText = HostText("kept");
    if (slot == 83) *OutArg<PropValList>(args, 3) = hostProps = HostProps();
    if (slot == 110) *OutArg<TextItemList>(args, 4) = hostItems = HostItems();
    if (slot == 101)
      *OutArg<MetricList>(args, 4) = MetricList{1, 0, hostMetrics = HostArray<int32_t>({0x10000})};
  };
  EXPECT_EQ(Result(HostGetString(0, 0, 89)), "\"kept\"");
  EXPECT_EQ(Result(HostGetProps(9, 10)), "props(20=\"Body\",0\"Named\"=5)");
  EXPECT_EQ(Result(HostGetText(9, &range, 1)), "items(0:\"Hello\",5:1234)");
  EXPECT_EQ(Result(HostGetMetrics(9, 10, 1345)), "metrics(1)");
  EXPECT_STREQ(hostText, "kept");  // still readable: not freed
  // The test releases the host's blocks itself, with the host's allocator.
  CoTaskMemFree(hostText);
  PropValListFreeWith(&hostProps, CoTaskMemFree);
  TextItemListFreeWith(&hostItems, CoTaskMemFree);
  CoTaskMemFree(hostMetrics);
}

// With a host error the string and list shapes still release what the host
// handed over (the leak checker sees anything left behind).
TEST_F(Wrappers, HostBlocksAreFreedAlsoOnAHostError) {
  // Every call in this test gets host error 3 while the host still hands over blocks.
  host.err = 3;
  host.respond = [](int slot, void **args) {
    if (slot == 97) *OutArg<char *>(args, 4) = HostText("lost");
    if (slot == 83) *OutArg<PropValList>(args, 3) = HostProps();
  };
  // The text is dropped and null is returned, and the list comes back empty.
  EXPECT_EQ(HostGetString(0, 0, 89), nullptr);
  EXPECT_EQ(Result(HostGetProps(9, 10)), "props()");
  EXPECT_EQ(HostErrorCode, 3);
}

TEST_F(Wrappers, ACopyThatRunsOutOfMemoryFailsCleanly) {
  host.respond = [](int slot, void **args) {
    if (slot == 97) *OutArg<char *>(args, 4) = HostText("text");
    if (slot == 83) *OutArg<PropValList>(args, 3) = HostProps();
  };
  // The next runtime allocation fails, so copies of the host's answers cannot be made;
  // MemFailAfter(-1) lifts the failure.
  MemFailAfter(0);
  char *text = HostGetString(0, 0, 89);
  PropValList props = HostGetProps(9, 10);
  MemFailAfter(-1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(props.count, 0u);
  // A failed copy is recorded as -42.
  EXPECT_EQ(HostErrorCode, -42);
}

// ---- Return lists of open and save -----------------------------------------------------------

PropValList HostReturnList(const char *text) {
  // A one-entry return list, number 3 with the given text, as the host hands it back from open or
  // save.
  PropVal *items = static_cast<PropVal *>(CoTaskMemAlloc(sizeof(PropVal)));
  memset(items, 0, sizeof(PropVal));
  items[0].prop.number = 3;
  items[0].value.type = ValueString;
  items[0].value.payload.text = HostText(text);
  return PropValList{1, 0, items};
}

TEST_F(Wrappers, OpenPointsTheCallerAtItsReturnListAndRefillsIt) {
  int round = 0;
  // The first call answers "first" and every later call answers "second".
  host.respond = [&round](int, void **args) {
    *OutArg<uint32_t>(args, 3) = 9;
    *OutArg<PropValList>(args, 4) = HostReturnList(round++ ? "second" : "first");
  };
  PropValList *returned = nullptr;
  // The runtime keeps the return list and points returned at it.
  EXPECT_EQ(HostOpenDocument("a.fm", nullptr, &returned), 9u);
  ASSERT_NE(returned, nullptr);
  PropValList *first = returned;
  EXPECT_STREQ(returned->items[0].value.payload.text, "first");
  EXPECT_EQ(HostOpenDocument("a.fm", nullptr, &returned), 9u);  // the first list is freed
  // The second call frees the first list's contents and refills the same storage, so the pointer
  // does not change.
  EXPECT_EQ(returned, first);
  EXPECT_STREQ(returned->items[0].value.payload.text, "second");
  // The caller frees the last list it was given.
  PropValListFree(returned);
  EXPECT_EQ(HostOpenDocument("a.fm", nullptr, nullptr), 9u);  // nobody wants it: released
}

TEST_F(Wrappers, AReturnListIsKeptEvenWithAHostError) {
  host.err = 5;
  // Save puts its return list in out argument 5, while open puts it in 4.
  host.respond = [](int, void **args) { *OutArg<PropValList>(args, 5) = HostReturnList("why"); };
  PropValList callerList = OneProp();
  PropValList *returned = &callerList;  // a list of the caller's: its contents are freed
  EXPECT_EQ(HostSaveDocument(9, "b.fm", nullptr, &returned), 0u);
  EXPECT_EQ(HostErrorCode, 5);
  // The caller's list is emptied and the pointer is moved to the runtime's own list, which holds
  // the host's answer despite the error.
  EXPECT_EQ(callerList.count, 0u);
  ASSERT_NE(returned, &callerList);
  EXPECT_STREQ(returned->items[0].value.payload.text, "why");
  PropValListFree(returned);
}

TEST_F(Wrappers, SaveAndOpenKeepOneReturnListEach) {
  host.respond = [](int slot, void **args) {
    *OutArg<PropValList>(args, slot == 32 ? 4 : 5) = HostReturnList(slot == 32 ? "open" : "save");
  };
  PropValList *opened = nullptr, *saved = nullptr;
  HostOpenDocument("a.fm", nullptr, &opened);
  HostSaveDocument(9, "a.fm", nullptr, &saved);
  // Open and save each keep their own list, so one does not overwrite the other.
  ASSERT_NE(opened, saved);
  EXPECT_STREQ(opened->items[0].value.payload.text, "open");
  EXPECT_STREQ(saved->items[0].value.payload.text, "save");
  PropValListFree(opened);
  PropValListFree(saved);
}

// ---- Open and save helpers ---------------------------------------------------------------------

TEST_F(Wrappers, OpenFileSendsTheOneEntryOrTheDefaults) {
  std::vector<std::string> sent;
  host.respond = [&sent](int, void **args) {
    // args[1] holds a pointer to the parameter list. It is copied because Result frees what it
    // describes.
    const PropValList *params = *static_cast<const PropValList **>(args[1]);
    PropValList copy;
    PropValListCopy(&copy, params);
    sent.push_back(Result(copy));
    *OutArg<uint32_t>(args, 3) = 4;
    *OutArg<PropValList>(args, 4) = HostReturnList("status");
  };
  EXPECT_EQ(HostOpenFile("a.fm", 0), 4u);
  EXPECT_EQ(HostOpenFile("a.fm", 1), 4u);
  ASSERT_EQ(sent.size(), 2u);
  // Mode 0 sends only 29=1, while mode 1 sends 18 defaults that also end in 29=1.
  EXPECT_EQ(sent[0], "props(29=1)");
  EXPECT_EQ(sent[1],
            "props(1=1,2=1,14=4,15=4,16=4,17=4,18=4,19=4,20=4,21=4,22=4,23=4,28=4,24=4,25=4,4=1,44=0,"
            "29=1)");
  // The first call's arguments show a one-entry list.
  EXPECT_EQ(host.calls[0].args, "\"a.fm\",&props(1),out,out,out");
}

TEST_F(Wrappers, OpenAndSaveFileWithoutMemoryDoNotCallTheHost) {
  // With allocation failing, building the parameters fails, so -42 is set and the host is never
  // called.
  MemFailAfter(0);
  EXPECT_EQ(HostOpenFile("a.fm", 0), 0u);
  EXPECT_EQ(HostErrorCode, -42);
  HostErrorCode = 0;
  EXPECT_EQ(HostOpenFile("a.fm", 1), 0u);
  EXPECT_EQ(HostErrorCode, -42);
  HostErrorCode = 0;
  EXPECT_EQ(HostSaveFile(9, "a.fm", 1), 0u);
  EXPECT_EQ(HostErrorCode, -42);
  MemFailAfter(-1);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(Wrappers, SaveFileSendsTheNameInUtf8) {
  std::vector<std::string> names;
  host.respond = [&names](int, void **args) {
    names.push_back(*static_cast<const char **>(args[1]));
    *OutArg<uint32_t>(args, 4) = 9;
  };
  UseBuiltIcuData();
  // Names passed in are in the process encoding, and they reach the host converted to UTF-8.
  SetEncoding("FrameRoman");
  EXPECT_EQ(HostSaveFile(9, "Caf\x8E.fm", 1), 9u);  // e acute in FrameRoman
  EXPECT_EQ(HostSaveFile(9, "plain.fm", 0), 9u);
  SetEncoding("UTF-8");
  // Under UTF-8 the name is sent unchanged, matching the converted first name.
  EXPECT_EQ(HostSaveFile(9, "Caf\xC3\xA9.fm", 0), 9u);
  SetEncoding("FrameRoman");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "Caf\xC3\xA9.fm");
  EXPECT_EQ(names[1], "plain.fm");
  EXPECT_EQ(names[2], "Caf\xC3\xA9.fm");
  // Mode 1 sends four parameters, and mode 0 sends none.
  EXPECT_EQ(host.calls[0].args, "9,\"Caf\xC3\xA9.fm\",&props(4),out,out,out");
  EXPECT_EQ(host.calls[1].args, "9,\"plain.fm\",&props(0),out,out,out");
}

// A byte outside the process encoding would reach the host as U+FFFD: the
// file is not saved under that name, and the console says which and why.
TEST_F(Wrappers, SaveFileRefusesANameThatDoesNotConvertWhole) {
  host.respond = [](int slot, void **args) {
    if (slot == 33) *OutArg<uint32_t>(args, 4) = 9;
  };
  UseBuiltIcuData();
  // In Shift-JIS a lead byte needs a trail byte to make a character.
  SetEncoding("JISX0208.ShiftJIS");
  EXPECT_EQ(HostSaveFile(9, "Z:\\b\\\x82\xA0.fm", 0), 9u);  // a whole character
  // The lone byte does not convert, so no save is made and 0 comes back.
  EXPECT_EQ(HostSaveFile(9, "Z:\\b\\\x81.fm", 0), 0u);       // a lead byte alone
  SetEncoding("FrameRoman");
  EXPECT_EQ(HostErrorCode, -42);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0].slot, 33);
  // Instead of a save, the second call prints to the console, showing the byte as %X81 together
  // with the reason.
  EXPECT_EQ(host.calls[1].slot, 24);
  EXPECT_EQ(host.calls[1].args,
            "\"Could not save file:Z:\\b\\%X81.fm (its name cannot be converted to UTF-8)\n\",out");
}

}  // namespace
