// Host operation wrappers: one slot call each, in a handful of shapes.
#include "runtime/hostapi.h"

#include <cstring>

#include "runtime/callslot.h"
#include "runtime/connection.h"
#include "runtime/propval.h"
#include "util/chartables.h"
#include "util/encoding.h"
#include "util/mbstr.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// ---- The common frame ----------------------------------------------------------------

// Calls the slot on the main interface. False when that is not there or the
// call failed; HostErrorCode then says why.
template <typename Slot, typename... Args>
bool HostCall(Args... args) {
  IUnknown *api = ClientState.interfaces[HostApi0];
  if (!api) {
    HostErrorCode = HostErrorFailed;
    return false;
  }
  HRESULT result = CallSlot<Slot>(api, args...);
  if (result >= 0) return true;
  HostErrorCode = result == HostBusy ? HostErrorBusy : HostErrorFailed;
  return false;
}

// status: the host's error code, also when it is 0.
int32_t Status(int32_t err) {
  if (err) HostErrorCode = err;
  return err;
}

// value, record: the result, or a zero one after a host error.
template <typename T>
T Value(int32_t err, T value) {
  if (!err) return value;
  HostErrorCode = err;
  return T{};
}

// ---- Host blocks -----------------------------------------------------------------------

void ReleaseHostBlock(void *block) { CoTaskMemFree(block); }

// Blocks the host hands over are freed once copied, unless the host keeps them.
bool FreeHostBlocks() { return !ClientState.hostOwnsMemory; }

// A copy that could not be made is reported like any failure.
template <typename T>
T NoMemory() {
  HostErrorCode = HostErrorNoMemory;
  return T{};
}

char *TakeString(int32_t err, char *hostText) {
  char *copy = err ? nullptr : StrDuplicate(hostText);
  bool failed = !err && hostText && !copy;
  if (FreeHostBlocks()) CoTaskMemFree(hostText);
  return failed ? NoMemory<char *>() : Value(err, copy);
}

// The list shape: a heap copy of the host's list, which is then released.
// Each record type names its copy and its release.
PropValList TakeList(int32_t err, PropValList *host) {
  PropValList copy = {};
  int failed = !err && PropValListCopy(&copy, host) != 0;
  if (FreeHostBlocks()) PropValListFreeWith(host, ReleaseHostBlock);
  return failed ? NoMemory<PropValList>() : Value(err, copy);
}

TextItemList TakeList(int32_t err, TextItemList *host) {
  TextItemList copy = {};
  int failed = !err && TextItemListCopy(&copy, host) != 0;
  if (FreeHostBlocks()) TextItemListFreeWith(host, ReleaseHostBlock);
  return failed ? NoMemory<TextItemList>() : Value(err, copy);
}

MetricList TakeList(int32_t err, MetricList *host) {
  CountedArray copy = {};
  CountedArray hostArray = {host->count, 0, host->items};
  int failed = !err && CountedArrayCopy(&copy, &hostArray, sizeof(int32_t)) != 0;
  if (FreeHostBlocks()) CoTaskMemFree(host->items);
  if (failed) return NoMemory<MetricList>();
  return Value(err, MetricList{copy.count, 0, static_cast<int32_t *>(copy.items)});
}

// ---- Return lists of open and save -------------------------------------------------------

PropValList openReturnList, saveReturnList;

// Points the caller at the operation's own list, refilled from the host's.
// Whatever the caller's pointer held before is freed, and so is what the
// operation's list still held from an earlier call nobody freed.
void TakeReturnList(PropValList *host, PropValList *own, PropValList **returnParams) {
  if (returnParams && *returnParams) PropValListFree(*returnParams);
  if (returnParams) {
    PropValListFree(own);
    if (PropValListCopy(own, host) != 0) HostErrorCode = HostErrorNoMemory;
    *returnParams = own;
  }
  if (FreeHostBlocks()) PropValListFreeWith(host, ReleaseHostBlock);
}

PropIdent Numbered(int32_t propNumber) {
  PropIdent ident = {};
  ident.number = propNumber;
  return ident;
}

}  // namespace

// ---- Session, menus and dialogues ----------------------------------------------------------

int32_t HostSetNotification(int32_t notification, int32_t on) {
  int32_t err = -1;
  return HostCall<HostSlot::SetNotification>(notification, on, &err) ? Status(err) : err;
}

uint32_t HostDefineMenu(const char *tag, const char *label) {
  int32_t err = -1;
  uint32_t menuId = 0;
  return HostCall<HostSlot::DefineMenu>(tag, label, &err, &menuId) ? Value(err, menuId) : 0;
}

int32_t HostAddCommandToMenu(uint32_t menuId, uint32_t commandId) {
  int32_t err = -1;
  return HostCall<HostSlot::AddCommandToMenu>(menuId, commandId, &err) ? Status(err) : err;
}

int32_t HostAddMenuToMenu(uint32_t toMenuId, uint32_t menuId) {
  int32_t err = -1;
  return HostCall<HostSlot::AddMenuToMenu>(toMenuId, menuId, &err) ? Status(err) : err;
}

uint32_t HostDefineAndAddMenu(uint32_t toMenuId, const char *tag, const char *label) {
  int32_t err = -1;
  uint32_t menuId = 0;
  return HostCall<HostSlot::DefineAndAddMenu>(toMenuId, tag, label, &err, &menuId)
             ? Value(err, menuId)
             : 0;
}

uint32_t HostDefineAndAddCommand(int32_t commandNumber, uint32_t menuId, const char *tag,
                                 const char *label, const char *shortcut) {
  int32_t err = -1;
  uint32_t commandId = 0;
  return HostCall<HostSlot::DefineAndAddCommand>(commandNumber, menuId, tag, label, shortcut, &err,
                                                 &commandId)
             ? Value(err, commandId)
             : 0;
}

// An alert that could not be shown was not agreed to: a failed call answers
// as Cancel would, so no confirmation is taken for a yes.
int32_t HostAlert(const char *message, int32_t alertType) {
  int32_t answer = 0;
  return HostCall<HostSlot::Alert>(message, alertType, &answer) ? answer : -1;
}

int32_t HostConsolePrint(const char *text) {
  int32_t err = -1;
  return HostCall<HostSlot::ConsolePrint>(text, &err) ? Status(err) : err;
}

int32_t HostChooseFromList(int32_t *selectedIndex, const char *title, const StringList *items,
                           int32_t defaultIndex) {
  int32_t answer = -1;
  if (!HostCall<HostSlot::ChooseFromList>(&answer, selectedIndex, title, items, defaultIndex))
    return -1;
  return answer == 0 ? 0 : -1;
}

// ---- Documents ---------------------------------------------------------------------------------

uint32_t HostOpenDocument(const char *fileName, const PropValList *openParams,
                          PropValList **returnParams) {
  int32_t err = -1;
  uint32_t docId = 0;
  PropValList hostList = {};
  if (!HostCall<HostSlot::OpenDocument>(fileName, openParams, &err, &docId, &hostList)) return 0;
  TakeReturnList(&hostList, &openReturnList, returnParams);
  return Value(err, docId);
}

uint32_t HostSaveDocument(uint32_t docId, const char *fileName, const PropValList *saveParams,
                          PropValList **returnParams) {
  int32_t err = -1;
  uint32_t savedId = 0;
  PropValList hostList = {};
  if (!HostCall<HostSlot::SaveDocument>(docId, fileName, saveParams, &err, &savedId, &hostList))
    return 0;
  TakeReturnList(&hostList, &saveReturnList, returnParams);
  return Value(err, savedId);
}

uint32_t HostNewCustomDocument(int32_t width, int32_t height, int32_t columns, int32_t columnGap,
                               int32_t top, int32_t bottom, int32_t inside, int32_t outside,
                               int32_t sidedness, int32_t makeVisible) {
  int32_t err = -1;
  uint32_t docId = 0;
  return HostCall<HostSlot::NewCustomDocument>(width, height, columns, columnGap, top, bottom,
                                               inside, outside, sidedness, makeVisible, &err, &docId)
             ? Value(err, docId)
             : 0;
}

int32_t HostCloseDocument(uint32_t docId, int32_t flags) {
  int32_t err = -1;
  return HostCall<HostSlot::CloseDocument>(docId, flags, &err) ? Status(err) : err;
}

int32_t HostRedisplayDocument(uint32_t docId) {
  int32_t err = -1;
  return HostCall<HostSlot::RedisplayDocument>(docId, &err) ? Status(err) : err;
}

uint32_t HostOpenFile(const char *fileName, int32_t useDefaults) {
  const int32_t openEntry = 29;  // the one entry every open carries, set to 1
  PropValList params = {};
  if (useDefaults) params = DefaultOpenParams(1);
  else PropValListSetInt(&params, openEntry, 1);
  if (!params.count) {
    HostErrorCode = HostErrorNoMemory;
    return 0;
  }
  PropValList *returnParams = nullptr;
  uint32_t docId = HostOpenDocument(fileName, &params, &returnParams);
  PropValListFree(&params);
  PropValListFree(returnParams);
  return docId;
}

// ASCII reads the same in every process encoding and in UTF-8.
static bool AllAscii(const char *s) {
  for (; s && *s; s++)
    if (!Utf8IsAscii((unsigned char)*s)) return false;
  return true;
}

// Whether a name that is not ASCII reached UTF-8 whole. No converter gives
// nothing; a byte outside the encoding gives U+FFFD, which no character of
// the process encodings maps to. Either way the save would go under a wrong name.
static bool ConvertedWhole(const char *converted) {
  return StrLength(converted) && !strstr(converted, "\xEF\xBF\xBD");
}

// The console line of a name that could not be converted. The console takes
// UTF-8, so the name is shown in ASCII, every other byte as "%X" and two
// hexadecimal digits (the form conversions give bytes they cannot decode):
// ASCII needs no converter and reaches the console also when there is none.
static void ReportUnconvertedName(const char *fileName) {
  static const char kHead[] = "Could not save file:";
  static const char kWhy[] = " (its name cannot be converted to UTF-8)\n";
  uint64_t size = sizeof kHead + 4 * (uint64_t)StrLength(fileName) + sizeof kWhy;
  char *line = size < UINT32_MAX ? static_cast<char *>(MemAlloc((uint32_t)size, 0)) : nullptr;
  if (!line) {  // the line without the name
    HostConsolePrint(kHead);
    HostConsolePrint(kWhy);
    return;
  }
  char *end = line;
  memcpy(end, kHead, sizeof kHead - 1);
  end += sizeof kHead - 1;
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(fileName); *c; c++) {
    if (*c >= 0x20 && *c < 0x7F) {
      *end++ = (char)*c;
      continue;
    }
    *end++ = '%';
    *end++ = 'X';
    *end++ = HexDigits[*c >> 4];
    *end++ = HexDigits[*c & 15];
  }
  memcpy(end, kWhy, sizeof kWhy);
  HostConsolePrint(line);
  MemFree(line);
}

uint32_t HostSaveFile(uint32_t docId, const char *fileName, int32_t useDefaults) {
  PropValList params = useDefaults ? DefaultSaveParams() : PropValList{};
  if (useDefaults && !params.count) {
    HostErrorCode = HostErrorNoMemory;
    return 0;
  }
  // An ASCII name needs no converter: without ICU (no converter can be
  // opened) it still saves under its own name.
  bool utf8 = ProcessEncodingId() == EncodingUtf8 || AllAscii(fileName);
  char *converted = utf8 ? nullptr : ProcessEncodingToUtf8(fileName);
  uint32_t savedId = 0;
  if (!utf8 && !ConvertedWhole(converted)) {
    HostErrorCode = HostErrorNoMemory;
    ReportUnconvertedName(fileName);
  } else {
    PropValList *returnParams = nullptr;
    savedId = HostSaveDocument(docId, utf8 ? fileName : converted, &params, &returnParams);
    PropValListFree(returnParams);
  }
  MemFree(converted);
  PropValListFree(&params);
  return savedId;
}

// ---- Objects and text ------------------------------------------------------------------------

int32_t HostDeleteObject(uint32_t docId, uint32_t objectId) {
  int32_t err = -1;
  return HostCall<HostSlot::DeleteObject>(docId, objectId, &err) ? Status(err) : err;
}

uint32_t HostGetNamedObject(uint32_t docId, int32_t objectType, const char *name) {
  int32_t err = -1;
  uint32_t objectId = 0;
  return HostCall<HostSlot::GetNamedObject>(docId, objectType, name, &err, &objectId)
             ? Value(err, objectId)
             : 0;
}

TextLoc HostAddText(uint32_t docId, const TextLoc *where, const char *text) {
  int32_t err = -1;
  TextLoc after = {};
  return HostCall<HostSlot::AddText>(docId, where, text, &err, &after) ? Value(err, after)
                                                                         : TextLoc{};
}

TextItemList HostGetText(uint32_t docId, const TextRange *range, int32_t itemTypes) {
  int32_t err = -1;
  TextItemList items = {};
  return HostCall<HostSlot::GetText>(docId, range, itemTypes, &err, &items) ? TakeList(err, &items)
                                                                             : TextItemList{};
}

uint32_t HostNewTable(uint32_t docId, const char *formatTag, int32_t columns, int32_t bodyRows,
                      int32_t headingRows, int32_t footingRows, TextLoc where) {
  int32_t err = -1;
  uint32_t tableId = 0;
  return HostCall<HostSlot::NewTable>(docId, formatTag, columns, bodyRows, headingRows, footingRows,
                                      where, &err, &tableId)
             ? Value(err, tableId)
             : 0;
}

// ---- Properties --------------------------------------------------------------------------------

PropValList HostGetProps(uint32_t docId, uint32_t objectId) {
  int32_t err = -1;
  PropValList props = {};
  return HostCall<HostSlot::GetProps>(docId, objectId, &err, &props) ? TakeList(err, &props)
                                                                      : PropValList{};
}

void HostSetProps(uint32_t docId, uint32_t objectId, const PropValList *props) {
  int32_t err = -1;
  if (HostCall<HostSlot::SetProps>(docId, objectId, props, &err)) Status(err);
}

int32_t HostGetInt(uint32_t docId, uint32_t objectId, int32_t propNumber) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1, value = 0;
  return HostCall<HostSlot::GetInt>(docId, objectId, &ident, &err, &value) ? Value(err, value) : 0;
}

void HostSetInt(uint32_t docId, uint32_t objectId, int32_t propNumber, int32_t value) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  if (HostCall<HostSlot::SetInt>(docId, objectId, &ident, value, &err)) Status(err);
}

uint32_t HostGetId(uint32_t docId, uint32_t objectId, int32_t propNumber) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  uint32_t id = 0;
  return HostCall<HostSlot::GetId>(docId, objectId, &ident, &err, &id) ? Value(err, id) : 0;
}

void HostSetId(uint32_t docId, uint32_t objectId, int32_t propNumber, uint32_t value) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  if (HostCall<HostSlot::SetId>(docId, objectId, &ident, value, &err)) Status(err);
}

TextRange HostGetTextRange(uint32_t docId, uint32_t objectId, int32_t propNumber) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  TextRange range = {};
  return HostCall<HostSlot::GetTextRange>(docId, objectId, &ident, &err, &range) ? Value(err, range)
                                                                                  : TextRange{};
}

void HostSetTextRange(uint32_t docId, uint32_t objectId, int32_t propNumber, const TextRange *range) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  if (HostCall<HostSlot::SetTextRange>(docId, objectId, &ident, range, &err)) Status(err);
}

char *HostGetString(uint32_t docId, uint32_t objectId, int32_t propNumber) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  char *text = nullptr;
  return HostCall<HostSlot::GetString>(docId, objectId, &ident, &err, &text) ? TakeString(err, text)
                                                                              : nullptr;
}

void HostSetString(uint32_t docId, uint32_t objectId, int32_t propNumber, const char *text) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  if (HostCall<HostSlot::SetString>(docId, objectId, &ident, text, &err)) Status(err);
}

MetricList HostGetMetrics(uint32_t docId, uint32_t objectId, int32_t propNumber) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  MetricList list = {};
  return HostCall<HostSlot::GetMetrics>(docId, objectId, &ident, &err, &list) ? TakeList(err, &list)
                                                                               : MetricList{};
}

void HostSetMetrics(uint32_t docId, uint32_t objectId, int32_t propNumber, const MetricList *list) {
  PropIdent ident = Numbered(propNumber);
  int32_t err = -1;
  if (HostCall<HostSlot::SetMetrics>(docId, objectId, &ident, list, &err)) Status(err);
}
