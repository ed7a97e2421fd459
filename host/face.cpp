// The offline host's COM face: the host object the plug-in receives in
// F_ApiClientInit and the interfaces it answers for, each a plain record whose
// first member points at a table of plain functions (host/faceobject.h). The
// tables are built by slot number: every slot the plug-in calls holds its
// function, checked at compile time against the slot's record in
// runtime/hostiface.h; every other slot answers E_NOTIMPL.
#include <cassert>
#include <cstring>
#include <typeinfo>

#include "host/face.h"
#include "host/faceobject.h"
#include "host/paths.h"
#include "util/encoding.h"
#include "util/memory.h"

namespace {

// Answers of the memory-ownership query.
const HRESULT kHostKeepsMemory = 0;
// MemoryOwnershipSlot returns one of these two as its HRESULT. Both are non-negative, so SUCCEEDED
// holds for either, and the plug-in has to compare the value itself to learn who frees the blocks.
const HRESULT kClientFreesMemory = 1;

// Each status is its own bit, but ReturnList sets only one per result. For example, FmErrBadFile
// gives 2.
enum StatusBits : int32_t { StatusNoFile = 1, StatusBadFile = 2, StatusFailed = 4 };

// self is the address of one of the host's FmInterface records (api0, api13 or api14), so the cast
// recovers the record and its host field leads back to the owning host. FmHostNew sets that field
// on all three records.
FmHost *HostOf(IUnknown *self) { return reinterpret_cast<FmInterface *>(self)->host; }

// Compares the raw bytes of the two ids.
bool SameId(const IID &a, const IID &b) { return memcmp(&a, &b, sizeof a) == 0; }

// ---- Blocks handed out --------------------------------------------------------

void *Hand(FmHost *h, size_t size) {
  // A zero-byte request still gets one byte, so a successful call never hands back null for an
  // empty result. Only blocks that were actually allocated are recorded in made, where they wait
  // for Commit or Abandon.
  void *block = CoTaskMemAlloc(size ? size : 1);
  if (block) h->made.push_back(block);
  return block;
}

// Copies the terminating zero too, so "abc" takes a 4-byte block.
char *HandText(FmHost *h, const std::string &text) {
  char *block = static_cast<char *>(Hand(h, text.size() + 1));
  if (block) memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// The call succeeded: its blocks are the plug-in's, or the host's to free later.
void Commit(FmHost *h) {
  // In host-keeps mode the call's blocks move to kept and are freed at the start of the next slot
  // call or at the final release. Otherwise the host just forgets them. Either way made is
  // cleared, so the next call starts with an empty list.
  if (h->keepsMemory) h->kept.insert(h->kept.end(), h->made.begin(), h->made.end());
  h->made.clear();
}

// Frees every block of the current call. Slots use it when an allocation fails partway, so a
// half-built result never reaches the plug-in.
void Abandon(FmHost *h) {
  for (void *block : h->made) CoTaskMemFree(block);
  h->made.clear();
}

// Frees all blocks the host kept from earlier calls and empties the list.
void FreeKept(FmHost *h) {
  for (void *block : h->kept) CoTaskMemFree(block);
  h->kept.clear();
}

// ---- The frame of every slot ----------------------------------------------------

// Counts the call and frees what the host kept from the previous one (the
// plug-in has copied it by now). True when an injected failure answers the
// call instead: *result is then the answer.
bool Blocked(FmHost *h, int slot, int32_t *err, HRESULT *result) {
  // Counting happens before any injected failure is checked, so failed calls are counted too.
  h->counts[slot]++;
  // Keeps the order of calls, slot by slot, but only while recording is on.
  if (h->recordCalls) h->calls.push_back(slot);
  // Blocks returned by one call therefore stay valid only until the plug-in's next call into any
  // slot that goes through SLOT_ENTER.
  FreeKept(h);
  // callNumber advances on every call. When it equals failCall, the one-shot callFailure is used
  // instead of the slot's own entry. For example, with failCall 2 the third call fails (numbers 0,
  // 1, 2), whatever its slot.
  FmSlotFailure &f = h->callNumber++ == h->failCall ? h->callFailure : h->failures[slot];
  // A remaining of 0 means the failure is used up. A negative count is never decremented, so it
  // fails every call: times -1 fails forever, while times 2 fails two calls and then lets calls
  // through.
  if (f.kind == FailNone || f.remaining == 0) return false;
  if (f.remaining > 0) f.remaining--;
  *result = f.kind == FailHresult ? f.hresult : S_OK;
  if (f.kind == FailHostError) {
    if (err)
      *err = f.hostError;
    else
      *result = E_FAIL;  // a slot without an error out-parameter can only fail
  }
  // The slot body is skipped, so out-parameters other than err are left untouched.
  return true;
}

// Declares h for the slot body and returns early on an injected failure. The slot's first
// parameter must be named self. Slots with no error out-parameter pass nullptr.
#define SLOT_ENTER(slotType, err) \
  FmHost *h = HostOf(self);       \
  HRESULT blocked;                \
  if (Blocked(h, HostSlot::slotType::number, err, &blocked)) return blocked

// ---- Values across the interface ------------------------------------------------

// The model's values and text locations are the records' own, code for code.
constexpr bool SameCode(int32_t host, int32_t record) { return host == record; }
// ToTyped copies v.type straight into the record and FromTyped casts it back, so any drift between
// the two numberings stops the build.
static_assert(SameCode(FmValueInt, ValueInt) && SameCode(FmValueMetric, ValueMetric) &&
                  SameCode(FmValueString, ValueString) && SameCode(FmValueId, ValueId) &&
                  SameCode(FmValueInts, ValueInts) && SameCode(FmValueStrings, ValueStrings) &&
                  SameCode(FmValueRange, ValueTextRange) && SameCode(FmValueMetrics, ValueArray32),
              "the host's value types are the records' value types");
static_assert(SameCode(FmOffsetEnd, TextOffsetEnd), "the end of a paragraph");
static_assert(SameCode(FmTextItemString, TextItemString), "the text item that carries a text");

// out is zeroed first, so unused payload fields read as null or zero. Every block comes from Hand,
// so the caller must Commit or Abandon. The function returns false only when an allocation fails,
// and blocks made before the failure stay in made for Abandon.
bool ToTyped(FmHost *h, const FmValue &v, TypedValue *out) {
  memset(out, 0, sizeof *out);
  out->type = v.type;
  switch (v.type) {
    case FmValueInt:
    case FmValueMetric:
    case FmValueId:
      out->payload.intValue = v.number;
      return true;
    case FmValueString:
      // A null text leaves the pointer null, unlike an empty string, which gets a one-byte block.
      if (v.nullText) return true;
      return (out->payload.text = HandText(h, v.text)) != nullptr;
    case FmValueRange:
      out->payload.range = TextRange{{v.range.start.object, v.range.start.offset},
                                     {v.range.end.object, v.range.end.offset}};
      return true;
    // Ints and metrics share the ints payload of 32-bit values. An empty array yields count 0 and
    // a null items pointer.
    case FmValueInts:
    case FmValueMetrics: {
      out->payload.ints.count = (uint32_t)v.numbers.size();
      if (v.numbers.empty()) return true;
      int32_t *items = static_cast<int32_t *>(Hand(h, v.numbers.size() * sizeof(int32_t)));
      if (!items) return false;
      memcpy(items, v.numbers.data(), v.numbers.size() * sizeof(int32_t));
      out->payload.ints.items = items;
      return true;
    }
    case FmValueStrings: {
      out->payload.strings.count = (uint32_t)v.strings.size();
      if (v.strings.empty()) return true;
      char **items = static_cast<char **>(Hand(h, v.strings.size() * sizeof(char *)));
      if (!items) return false;
      out->payload.strings.items = items;
      // A failure partway leaves the earlier texts in made, where the caller's Abandon frees them
      // along with the pointer array.
      for (size_t i = 0; i < v.strings.size(); i++)
        if (!(items[i] = HandText(h, v.strings[i]))) return false;
      return true;
    }
    // Only the type is set.
    case FmValueNone:
      return true;
  }
  // A type not listed in the switch keeps only its type and still counts as a success.
  return true;
}

// A value from the plug-in; false for a type this host does not take or an
// array whose count and pointer disagree.
bool FromTyped(const TypedValue &t, FmValue *out) {
  *out = FmValue();
  // The type is copied before the switch, so the numeric, range and array cases only fill their
  // payloads.
  out->type = (FmValueType)t.type;
  switch (t.type) {
    case FmValueInt:
    case FmValueMetric:
    case FmValueId:
      out->number = t.payload.intValue;
      return true;
    case FmValueString:
      *out = FmStringValue(t.payload.text);
      return true;
    case FmValueRange:
      out->range = FmTextRange{{t.payload.range.start.objectId, t.payload.range.start.offset},
                               {t.payload.range.end.objectId, t.payload.range.end.offset}};
      return true;
    case FmValueInts:
    case FmValueMetrics:
      // A nonzero count with a null pointer is rejected. A count of 0 with a null pointer gives an
      // empty vector.
      if (t.payload.ints.count && !t.payload.ints.items) return false;
      out->numbers.assign(t.payload.ints.items, t.payload.ints.items + t.payload.ints.count);
      return true;
    case FmValueStrings:
      if (t.payload.strings.count && !t.payload.strings.items) return false;
      // A null entry becomes an empty string, so it can no longer be told apart from "".
      for (uint32_t i = 0; i < t.payload.strings.count; i++) {
        const char *s = t.payload.strings.items[i];
        out->strings.push_back(s ? s : "");
      }
      return true;
    // FmValueNone and any unknown type land here and are refused.
    default:
      return false;
  }
}

// out is reset first, so an empty list or an early failure leaves it empty. Once items is set, a
// later failure leaves out pointing at blocks the caller must Abandon and then clear, as
// GetPropsSlot does.
bool ToPropList(FmHost *h, const std::vector<FmProperty> &props, PropValList *out) {
  out->count = 0;
  out->items = nullptr;
  if (props.empty()) return true;
  PropVal *items = static_cast<PropVal *>(Hand(h, props.size() * sizeof(PropVal)));
  if (!items) return false;
  // Entries past a failed conversion stay zeroed rather than holding garbage.
  memset(items, 0, props.size() * sizeof(PropVal));
  out->items = items;
  out->count = (uint32_t)props.size();
  for (size_t i = 0; i < props.size(); i++) {
    items[i].prop.number = props[i].number;
    if (!ToTyped(h, props[i].value, &items[i].value)) return false;
  }
  return true;
}

// A property read through one of the typed slots.
int ReadProp(FmHost *h, uint32_t doc, uint32_t object, const PropIdent *prop, FmValue *out) {
  // Only prop->number is used to find the property.
  return FmGetValue(h->session, doc, object, prop->number, out);
}

// A value that is not a number reads as 0. For example, GetInt on a string property gives 0
// together with whatever error FmGetValue returned.
int32_t Numeric(const FmValue &v) { return FmValueIsNumber(v) ? v.number : 0; }

// Converts the record's objectId and offset into the host's location.
FmTextLoc Loc(const TextLoc &l) { return FmTextLoc{l.objectId, l.offset}; }

// ---- IFrameMakerApi13 and IFrameMakerApi14 ---------------------------------------------

HRESULT MemoryOwnershipSlot(IUnknown *self, int32_t) {
  // This slot does not go through Blocked, so it is never counted or failed and does not free kept
  // blocks. Its second argument is ignored.
  return HostOf(self)->keepsMemory ? kHostKeepsMemory : kClientFreesMemory;
}

HRESULT ModuleHandleSlot(IUnknown *self, HINSTANCE module) {
  // The handle is stored for FmHostClientModule. Like the ownership slot, this one bypasses
  // SLOT_ENTER.
  HostOf(self)->module = module;
  return S_OK;
}

// ---- Registration and the session -----------------------------------------------

// Keeps a reference on the sink (host/sink.cpp), and what the plug-in says of
// itself.
HRESULT RegisterClientSlot(IUnknown *self, IUnknown *sink, int32_t version,
                           const PropValList *registration) {
  // With no error out-parameter, an injected host error answers E_FAIL here.
  SLOT_ENTER(RegisterClient, nullptr);
  // A null sink, or a registration list with a count but no items, is rejected before anything is
  // kept.
  if (!sink || (registration && registration->count && !registration->items)) return E_INVALIDARG;
  // If keeping the sink fails, the version and registration keep their earlier values.
  HRESULT kept = FmSinkKeep(h, sink);
  if (FAILED(kept)) return kept;
  h->clientVersion = version;
  // Registering again replaces the earlier list instead of adding to it.
  h->registration.clear();
  for (uint32_t i = 0; registration && i < registration->count; i++) {
    const PropVal &p = registration->items[i];
    // Only string entries with non-null text are kept, copied into std::string, so the plug-in may
    // free its list after the call. All other entries are dropped silently.
    if (p.value.type == FmValueString && p.value.payload.text)
      h->registration.push_back({p.prop.number, p.value.payload.text});
  }
  return S_OK;
}

HRESULT SetNotificationSlot(IUnknown *self, int32_t notification, int32_t on, int32_t *err) {
  SLOT_ENTER(SetNotification, err);
  if (!err) return E_INVALIDARG;
  // The result of FmSetNotification is not looked at, so err is always 0 here.
  FmSetNotification(h->session, notification, on);
  *err = 0;
  return S_OK;
}

HRESULT AlertSlot(IUnknown *self, const char *message, int32_t type, int32_t *answer) {
  SLOT_ENTER(Alert, nullptr);
  if (!message || !answer) return E_INVALIDARG;
  *answer = FmAlert(h->session, message, type);
  return S_OK;
}

HRESULT ConsolePrintSlot(IUnknown *self, const char *text, int32_t *err) {
  SLOT_ENTER(ConsolePrint, err);
  if (!text || !err) return E_INVALIDARG;
  FmConsolePrint(h->session, text);
  *err = 0;
  return S_OK;
}

HRESULT ChooseFromListSlot(IUnknown *self, int32_t *answer, int32_t *selected, const char *title,
                           const StringList *items, int32_t defaultIndex) {
  SLOT_ENTER(ChooseFromList, nullptr);
  // title is not checked and may be null. A null entry anywhere in items rejects the whole call
  // before FmChooseFromList runs.
  if (!answer || !selected || !items || (items->count && !items->items)) return E_INVALIDARG;
  std::vector<std::string> choices;
  for (uint32_t i = 0; i < items->count; i++) {
    if (!items->items[i]) return E_INVALIDARG;
    choices.push_back(items->items[i]);
  }
  *answer = FmChooseFromList(h->session, title, choices, defaultIndex, selected);
  return S_OK;
}

// ---- Menus ------------------------------------------------------------------------

HRESULT DefineMenuSlot(IUnknown *self, const char *tag, const char *label, int32_t *err,
                       uint32_t *menu) {
  SLOT_ENTER(DefineMenu, err);
  // tag and label are passed on unchecked.
  if (!err || !menu) return E_INVALIDARG;
  *err = FmDefineMenu(h->session, tag, label, menu);
  return S_OK;
}

// The item must exist, and its kind must match: wantMenu true needs ObjMenu, and false needs
// anything else. For example, passing a menu id to AddCommandToMenu gives FmErrBadObject.
int AddItem(FmHost *h, uint32_t menu, uint32_t item, bool wantMenu) {
  FmObject *o = FmFind(h->session, item);
  if (!o || (o->type == ObjMenu) != wantMenu) return FmErrBadObject;
  return FmAddToMenu(h->session, menu, item);
}

HRESULT AddCommandToMenuSlot(IUnknown *self, uint32_t menu, uint32_t command, int32_t *err) {
  SLOT_ENTER(AddCommandToMenu, err);
  if (!err) return E_INVALIDARG;
  *err = AddItem(h, menu, command, false);
  return S_OK;
}

HRESULT AddMenuToMenuSlot(IUnknown *self, uint32_t toMenu, uint32_t menu, int32_t *err) {
  SLOT_ENTER(AddMenuToMenu, err);
  if (!err) return E_INVALIDARG;
  *err = AddItem(h, toMenu, menu, true);
  return S_OK;
}

// True only for an id that exists and is a menu.
bool IsMenu(FmHost *h, uint32_t id) {
  FmObject *o = FmFind(h->session, id);
  return o && o->type == ObjMenu;
}

HRESULT DefineAndAddMenuSlot(IUnknown *self, uint32_t toMenu, const char *tag, const char *label,
                             int32_t *err, uint32_t *menu) {
  SLOT_ENTER(DefineAndAddMenu, err);
  if (!err || !menu) return E_INVALIDARG;
  *menu = 0;
  *err = IsMenu(h, toMenu) ? FmDefineMenu(h->session, tag, label, menu) : FmErrBadObject;
  if (!*err) *err = FmAddToMenu(h->session, toMenu, *menu);
  // Zeroed on any error, so the plug-in never sees an id together with a nonzero err.
  if (*err) *menu = 0;
  return S_OK;
}

HRESULT DefineAndAddCommandSlot(IUnknown *self, int32_t number, uint32_t menu, const char *tag,
                                const char *label, const char *shortcut, int32_t *err,
                                uint32_t *command) {
  SLOT_ENTER(DefineAndAddCommand, err);
  if (!err || !command) return E_INVALIDARG;
  *command = 0;
  *err = IsMenu(h, menu) ? FmDefineCommand(h->session, number, tag, label, shortcut, command)
                         : FmErrBadObject;
  if (!*err) *err = FmAddToMenu(h->session, menu, *command);
  // As with menus, the command id is cleared whenever err is nonzero.
  if (*err) *command = 0;
  return S_OK;
}

// ---- Documents --------------------------------------------------------------------

// The result list of an open or save: entry 3, one word of status bits.
bool ReturnList(FmHost *h, int error, PropValList *out) {
  // Maps the editor error to one status bit. FmErrNoFile gives 1, FmErrBadFile gives 2, any other
  // nonzero error gives 4, and success gives 0.
  int32_t status = 0;
  if (error == FmErrNoFile)
    status = StatusNoFile;
  else if (error == FmErrBadFile)
    status = StatusBadFile;
  else if (error)
    status = StatusFailed;
  // The list holds one property, numbered 3, whose value is an int list with a single element.
  return ToPropList(h, {FmProperty{3, FmIntsValue({status})}}, out);
}

// A null list and an empty list both pass. Only a count with a null items pointer fails.
bool ValidList(const PropValList *list) { return !list || !list->count || list->items; }

HRESULT OpenDocumentSlot(IUnknown *self, const char *fileName, const PropValList *params,
                         int32_t *err, uint32_t *doc, PropValList *returnParams) {
  SLOT_ENTER(OpenDocument, err);
  if (!fileName || !err || !doc || !ValidList(params)) return E_INVALIDARG;
  *err = FmOpen(h->session, fileName, doc);
  if (returnParams && !ReturnList(h, *err, returnParams)) {
    Abandon(h);
    return E_OUTOFMEMORY;
  }
  // Commit runs even without returnParams, when made is simply empty.
  Commit(h);
  return S_OK;
}

// Save names arrive in UTF-8; the host keeps its paths in FrameRoman.
std::string FromUtf8(const char *name) {
  // A name whose bytes are all below 0x80 is returned as it is, without calling Utf8ToEncoding.
  for (const char *c = name; *c; c++) {
    if ((unsigned char)*c < 0x80) continue;
    char *converted = Utf8ToEncoding(name, 0);
    // If the conversion fails, the original bytes are used unchanged.
    std::string result = converted ? converted : name;
    MemFree(converted);
    return result;
  }
  return name;
}

HRESULT SaveDocumentSlot(IUnknown *self, uint32_t docId, const char *fileName,
                         const PropValList *params, int32_t *err, uint32_t *saved,
                         PropValList *returnParams) {
  SLOT_ENTER(SaveDocument, err);
  if (!fileName || !err || !saved || !ValidList(params)) return E_INVALIDARG;
  *err = FmSave(h->session, docId, FromUtf8(fileName).c_str(), saved);
  if (returnParams && !ReturnList(h, *err, returnParams)) {
    Abandon(h);
    return E_OUTOFMEMORY;
  }
  Commit(h);
  return S_OK;
}

HRESULT NewCustomDocumentSlot(IUnknown *self, int32_t width, int32_t height, int32_t columns,
                              int32_t gap, int32_t top, int32_t bottom, int32_t inside,
                              int32_t outside, int32_t sidedness, int32_t visible, int32_t *err,
                              uint32_t *doc) {
  SLOT_ENTER(NewCustomDocument, err);
  if (!err || !doc) return E_INVALIDARG;
  *err = FmNewCustomDocument(h->session, width, height, columns, gap, top, bottom, inside, outside,
                             sidedness, visible, doc);
  return S_OK;
}

// The int32_t argument is ignored.
HRESULT CloseDocumentSlot(IUnknown *self, uint32_t doc, int32_t, int32_t *err) {
  SLOT_ENTER(CloseDocument, err);
  if (!err) return E_INVALIDARG;
  *err = FmClose(h->session, doc);
  return S_OK;
}

HRESULT RedisplayDocumentSlot(IUnknown *self, uint32_t doc, int32_t *err) {
  SLOT_ENTER(RedisplayDocument, err);
  if (!err) return E_INVALIDARG;
  *err = FmFindDoc(h->session, doc) ? FmOk : FmErrBadDocument;
  return S_OK;
}

// ---- Objects and text ----------------------------------------------------------------

HRESULT DeleteObjectSlot(IUnknown *self, uint32_t doc, uint32_t object, int32_t *err) {
  SLOT_ENTER(DeleteObject, err);
  if (!err) return E_INVALIDARG;
  *err = FmDeleteObject(h->session, doc, object);
  return S_OK;
}

HRESULT GetNamedObjectSlot(IUnknown *self, uint32_t doc, int32_t type, const char *name,
                           int32_t *err, uint32_t *object) {
  SLOT_ENTER(GetNamedObject, err);
  if (!name || !err || !object) return E_INVALIDARG;
  *err = FmGetNamedObject(h->session, doc, type, name, object);
  return S_OK;
}

HRESULT AddTextSlot(IUnknown *self, uint32_t doc, const TextLoc *where, const char *text,
                    int32_t *err, TextLoc *after) {
  SLOT_ENTER(AddText, err);
  if (!where || !text || !err || !after) return E_INVALIDARG;
  FmTextLoc at;
  *err = FmAddText(h->session, doc, Loc(*where), text, &at);
  *after = TextLoc{at.object, at.offset};
  return S_OK;
}

HRESULT GetTextSlot(IUnknown *self, uint32_t doc, const TextRange *range, int32_t types,
                    int32_t *err, TextItemList *out) {
  SLOT_ENTER(GetText, err);
  if (!range || !err || !out) return E_INVALIDARG;
  // Cleared first, so an error or an empty result returns count 0 and null items.
  out->count = 0;
  out->items = nullptr;
  std::vector<FmTextItem> items;
  *err = FmGetText(h->session, doc, FmTextRange{Loc(range->start), Loc(range->end)}, types, &items);
  // No blocks were made on this path, so leaving without Commit leaves made empty.
  if (*err || items.empty()) return S_OK;
  TextItem *array = static_cast<TextItem *>(Hand(h, items.size() * sizeof(TextItem)));
  bool ok = array != nullptr;
  // The loop stops at the first failed allocation, and Abandon then frees the array and any texts
  // already copied.
  for (size_t i = 0; ok && i < items.size(); i++) {
    array[i].offset = items[i].offset;
    array[i].type = items[i].type;
    // data carries the item's object id for every type.
    array[i].data = items[i].object;
    // Only string items get a copied text.
    if (items[i].type == FmTextItemString) ok = (array[i].text = HandText(h, items[i].text));
  }
  if (!ok) {
    Abandon(h);
    return E_OUTOFMEMORY;
  }
  // The list is published only once every allocation has succeeded.
  out->count = (uint32_t)items.size();
  out->items = array;
  Commit(h);
  return S_OK;
}

HRESULT NewTableSlot(IUnknown *self, uint32_t doc, const char *format, int32_t columns,
                     int32_t bodyRows, int32_t headingRows, int32_t footingRows, TextLoc where,
                     int32_t *err, uint32_t *table) {
  SLOT_ENTER(NewTable, err);
  // format must be non-null. The counts and location go to FmNewTable unchecked.
  if (!format || !err || !table) return E_INVALIDARG;
  *err = FmNewTable(h->session, doc, format, columns, bodyRows, headingRows, footingRows,
                    Loc(where), table);
  return S_OK;
}

// ---- Properties -------------------------------------------------------------------

HRESULT GetPropsSlot(IUnknown *self, uint32_t doc, uint32_t object, int32_t *err,
                     PropValList *out) {
  SLOT_ENTER(GetProps, err);
  if (!err || !out) return E_INVALIDARG;
  out->count = 0;
  out->items = nullptr;
  std::vector<FmProperty> props;
  *err = FmGetProps(h->session, doc, object, &props);
  // On an editor error ToPropList is skipped, so the empty list and the Commit below change
  // nothing.
  if (!*err && !ToPropList(h, props, out)) {
    Abandon(h);
    // Reset again because ToPropList may already have pointed out at a block Abandon just freed.
    out->count = 0;
    out->items = nullptr;
    return E_OUTOFMEMORY;
  }
  Commit(h);
  return S_OK;
}

HRESULT SetPropsSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropValList *props,
                     int32_t *err) {
  SLOT_ENTER(SetProps, err);
  // Unlike ValidList, this slot also refuses a null props pointer.
  if (!props || !err || !ValidList(props)) return E_INVALIDARG;
  std::vector<FmProperty> list;
  for (uint32_t i = 0; i < props->count; i++) {
    FmValue value;
    // One bad value answers S_OK with FmErrBadArgument. FmSetProps runs only after the whole list
    // converts, so with three entries where the second fails, nothing is changed.
    if (!FromTyped(props->items[i].value, &value)) {
      *err = FmErrBadArgument;
      return S_OK;
    }
    list.push_back({props->items[i].prop.number, value});
  }
  *err = FmSetProps(h->session, doc, object, list);
  return S_OK;
}

HRESULT GetIntSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                   int32_t *err, int32_t *value) {
  SLOT_ENTER(GetInt, err);
  if (!prop || !err || !value) return E_INVALIDARG;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  *value = Numeric(v);
  return S_OK;
}

HRESULT SetIntSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                   int32_t value, int32_t *err) {
  SLOT_ENTER(SetInt, err);
  if (!prop || !err) return E_INVALIDARG;
  *err = FmSetValue(h->session, doc, object, prop->number, FmIntValue(value));
  return S_OK;
}

HRESULT GetIdSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                  int32_t *err, uint32_t *id) {
  SLOT_ENTER(GetId, err);
  if (!prop || !err || !id) return E_INVALIDARG;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  *id = (uint32_t)Numeric(v);
  return S_OK;
}

HRESULT SetIdSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop, uint32_t id,
                  int32_t *err) {
  SLOT_ENTER(SetId, err);
  if (!prop || !err) return E_INVALIDARG;
  *err = FmSetValue(h->session, doc, object, prop->number, FmIdValue(id));
  return S_OK;
}

HRESULT GetTextRangeSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                         int32_t *err, TextRange *range) {
  SLOT_ENTER(GetTextRange, err);
  if (!prop || !err || !range) return E_INVALIDARG;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  const FmTextRange &r = v.range;  // zero when the property is not a range
  *range = TextRange{{r.start.object, r.start.offset}, {r.end.object, r.end.offset}};
  return S_OK;
}

HRESULT SetTextRangeSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                         const TextRange *range, int32_t *err) {
  SLOT_ENTER(SetTextRange, err);
  if (!prop || !range || !err) return E_INVALIDARG;
  FmTextRange r{Loc(range->start), Loc(range->end)};
  *err = FmSetValue(h->session, doc, object, prop->number, FmRangeValue(r));
  return S_OK;
}

HRESULT GetStringSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                      int32_t *err, char **text) {
  SLOT_ENTER(GetString, err);
  // Set to null first, so every early return leaves no stale pointer.
  if (!prop || !err || !text) return E_INVALIDARG;
  *text = nullptr;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  if (*err || v.nullText) return S_OK;  // an absent text stays null
  // err already holds the read's result. A failed HandText recorded no block, so nothing needs
  // Abandon.
  if (!(*text = HandText(h, v.text))) return E_OUTOFMEMORY;
  Commit(h);
  return S_OK;
}

HRESULT SetStringSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                      const char *text, int32_t *err) {
  SLOT_ENTER(SetString, err);
  // text may be null and is passed on to FmStringValue as it is.
  if (!prop || !err) return E_INVALIDARG;
  *err = FmSetValue(h->session, doc, object, prop->number, FmStringValue(text));
  return S_OK;
}

HRESULT GetMetricsSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                       int32_t *err, MetricList *list) {
  SLOT_ENTER(GetMetrics, err);
  if (!prop || !err || !list) return E_INVALIDARG;
  list->count = 0;
  list->items = nullptr;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  // An error or an empty array leaves count 0 and null items, with no block handed out.
  if (*err || v.numbers.empty()) return S_OK;
  int32_t *items = static_cast<int32_t *>(Hand(h, v.numbers.size() * sizeof(int32_t)));
  if (!items) return E_OUTOFMEMORY;
  memcpy(items, v.numbers.data(), v.numbers.size() * sizeof(int32_t));
  list->count = (uint32_t)v.numbers.size();
  list->items = items;
  Commit(h);
  return S_OK;
}

HRESULT SetMetricsSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                       const MetricList *list, int32_t *err) {
  SLOT_ENTER(SetMetrics, err);
  // A count with a null items pointer is refused before the copy.
  if (!prop || !list || !err || (list->count && !list->items)) return E_INVALIDARG;
  // The widths are copied, so the plug-in's array is not held after the call.
  std::vector<int32_t> widths(list->items, list->items + list->count);
  *err = FmSetValue(h->session, doc, object, prop->number, FmMetricsValue(widths));
  return S_OK;
}

#undef SLOT_ENTER

// ---- IUnknown, answered for the host by every interface ------------------------------

// The slots of IUnknown, which every interface begins with.
namespace UnknownSlot {
// These records have the same shape as the HostSlot records, so Put accepts them: IUnknown's three
// slots are numbered 0 to 2.
struct QueryInterface {
  static constexpr int number = 0;
  typedef HRESULT Fn(IUnknown *self, const IID *iid, void **out);
};
struct AddRef {
  static constexpr int number = 1;
  typedef ULONG Fn(IUnknown *self);
};
struct Release {
  static constexpr int number = 2;
  typedef ULONG Fn(IUnknown *self);
};
}  // namespace UnknownSlot

// Bypasses Blocked, so it is never counted or failed.
HRESULT QueryInterfaceSlot(IUnknown *self, const IID *iid, void **out) {
  FmHost *h = HostOf(self);
  if (!iid || !out) return E_INVALIDARG;
  FmInterface *face = nullptr;
  // Both IUnknown and the base interface id map to api0, so asking for IUnknown always gives the
  // same pointer as FmHostObject.
  if (SameId(*iid, IID_IUnknown) || SameId(*iid, HostInterfaceIds[HostApi0]))
    face = &h->api0;
  else if (h->offered13 && SameId(*iid, HostInterfaceIds[HostApi13]))
    face = &h->api13;
  else if (h->offered14 && SameId(*iid, HostInterfaceIds[HostApi14]))
    face = &h->api14;
  *out = face;
  // *out has already been set to null on this path.
  if (!face) return E_NOINTERFACE;
  // All three interfaces share the host's single reference count.
  FmHostAddRef(h);
  return S_OK;
}

// Both map onto the host's one count, whichever interface they are called through.
ULONG AddRefSlot(IUnknown *self) { return FmHostAddRef(HostOf(self)); }
ULONG ReleaseSlot(IUnknown *self) { return FmHostRelease(HostOf(self)); }

// Filler for every slot this host does not answer.
HRESULT NotImplementedSlot(IUnknown *) { return E_NOTIMPL; }

// ---- The tables -------------------------------------------------------------------------

// Puts a function in its slot; one of another type than the slot's does not compile.
template <typename Slot, int N>
void Put(FmSlotTable<N> &table, typename Slot::Fn *fn) {
  // Stops the build if a slot number falls outside the table.
  static_assert(Slot::number >= 0 && Slot::number < N, "a slot of this table");
  // The type check happens at fn's parameter type, so the cast only erases an already matching
  // signature.
  table.slots[Slot::number] = reinterpret_cast<FmSlot>(fn);
}

// A slot that runs with MemFailAfter's count held: what the host allocates
// is the editor's own memory, so a test that makes the plug-in's Nth
// allocation fail counts the plug-in's allocations alone. A count set
// during the call (by a test's event function) stands.
template <typename Fn, Fn *fn>
struct HostHeap;
// Takes the argument types apart from the function type, so Call has exactly the slot's signature.
template <typename... Args, HRESULT (*fn)(Args...)>
struct HostHeap<HRESULT(Args...), fn> {
  static HRESULT Call(Args... args) {
    // held is the count in effect before the call. While the slot runs, the count is -1.
    int held = MemFailAfter(-1);
    HRESULT result = fn(args...);
    // set is the count in effect at the end of the call. For example, with 5 held: if nothing
    // changed it, set is -1 and 5 stays; if an event function set 3, then 3 is applied again,
    // replacing 5.
    int set = MemFailAfter(held);
    if (set >= 0) MemFailAfter(set);
    return result;
  }
};

template <typename Slot, typename Slot::Fn *fn, int N>
void PutHost(FmSlotTable<N> &table) {
  // The wrapped Call is what sits in the table, so every slot placed by PutHost runs under the
  // hold.
  Put<Slot>(table, HostHeap<typename Slot::Fn, fn>::Call);
}

// IUnknown's slots, and E_NOTIMPL in all the others.
template <int N>
FmSlotTable<N> UnknownTable() {
  FmSlotTable<N> table = {nullptr, &typeid(IUnknown), {}};
  // Every slot starts as E_NOTIMPL before IUnknown's three are set.
  for (FmSlot &slot : table.slots) slot = reinterpret_cast<FmSlot>(NotImplementedSlot);
  Put<UnknownSlot::QueryInterface>(table, QueryInterfaceSlot);
  Put<UnknownSlot::AddRef>(table, AddRefSlot);
  Put<UnknownSlot::Release>(table, ReleaseSlot);
  return table;
}

FmSlotTable<FmSlotCount> Api0Table() {
  FmSlotTable<FmSlotCount> t = UnknownTable<FmSlotCount>();
  // Each slot number comes from its HostSlot record, so the order of these lines does not matter.
  PutHost<HostSlot::RegisterClient, RegisterClientSlot>(t);
  PutHost<HostSlot::SetNotification, SetNotificationSlot>(t);
  PutHost<HostSlot::DefineMenu, DefineMenuSlot>(t);
  PutHost<HostSlot::AddCommandToMenu, AddCommandToMenuSlot>(t);
  PutHost<HostSlot::AddMenuToMenu, AddMenuToMenuSlot>(t);
  PutHost<HostSlot::DefineAndAddMenu, DefineAndAddMenuSlot>(t);
  PutHost<HostSlot::Alert, AlertSlot>(t);
  PutHost<HostSlot::ConsolePrint, ConsolePrintSlot>(t);
  PutHost<HostSlot::ChooseFromList, ChooseFromListSlot>(t);
  PutHost<HostSlot::OpenDocument, OpenDocumentSlot>(t);
  PutHost<HostSlot::SaveDocument, SaveDocumentSlot>(t);
  PutHost<HostSlot::NewCustomDocument, NewCustomDocumentSlot>(t);
  PutHost<HostSlot::CloseDocument, CloseDocumentSlot>(t);
  PutHost<HostSlot::RedisplayDocument, RedisplayDocumentSlot>(t);
  PutHost<HostSlot::DeleteObject, DeleteObjectSlot>(t);
  PutHost<HostSlot::GetNamedObject, GetNamedObjectSlot>(t);
  PutHost<HostSlot::AddText, AddTextSlot>(t);
  PutHost<HostSlot::GetProps, GetPropsSlot>(t);
  PutHost<HostSlot::SetProps, SetPropsSlot>(t);
  PutHost<HostSlot::GetInt, GetIntSlot>(t);
  PutHost<HostSlot::SetInt, SetIntSlot>(t);
  PutHost<HostSlot::GetId, GetIdSlot>(t);
  PutHost<HostSlot::SetId, SetIdSlot>(t);
  PutHost<HostSlot::GetTextRange, GetTextRangeSlot>(t);
  PutHost<HostSlot::SetTextRange, SetTextRangeSlot>(t);
  PutHost<HostSlot::GetString, GetStringSlot>(t);
  PutHost<HostSlot::SetString, SetStringSlot>(t);
  PutHost<HostSlot::GetMetrics, GetMetricsSlot>(t);
  PutHost<HostSlot::SetMetrics, SetMetricsSlot>(t);
  PutHost<HostSlot::GetText, GetTextSlot>(t);
  PutHost<HostSlot::NewTable, NewTableSlot>(t);
  PutHost<HostSlot::DefineAndAddCommand, DefineAndAddCommandSlot>(t);
  return t;
}

FmSlotTable<4> Api13Table() {
  FmSlotTable<4> t = UnknownTable<4>();
  // Put, not PutHost: the ownership query runs without the hold.
  Put<HostSlot::MemoryOwnership>(t, MemoryOwnershipSlot);
  return t;
}

FmSlotTable<4> Api14Table() {
  FmSlotTable<4> t = UnknownTable<4>();
  Put<HostSlot::ModuleHandle>(t, ModuleHandleSlot);
  return t;
}

// Each table is built once, when the first host is made.
const FmSlot *Api0Slots() {
  // A function-local static is initialised once, and that initialisation is thread-safe in C++11
  // and later.
  static const FmSlotTable<FmSlotCount> table = Api0Table();
  return table.slots;
}

const FmSlot *Api13Slots() {
  static const FmSlotTable<4> table = Api13Table();
  return table.slots;
}

const FmSlot *Api14Slots() {
  static const FmSlotTable<4> table = Api14Table();
  return table.slots;
}

}  // namespace

// ---- The host object -----------------------------------------------------------------------

ULONG FmHostAddRef(FmHost *h) { return (ULONG)++h->references; }

ULONG FmHostRelease(FmHost *h) {
  // The host is deleted at zero, after freeing the blocks it kept.
  int32_t left = --h->references;
  assert(left >= 0);
  if (left == 0) {
    FreeKept(h);
    delete h;
  }
  return (ULONG)left;
}

FmHost *FmHostNew(FmSession *session) {
  FmHost *h = new FmHost;
  h->session = session;
  // All three records carry the same h, so HostOf from any interface leads back to this host.
  h->api0 = FmInterface{Api0Slots(), h};
  h->api13 = FmInterface{Api13Slots(), h};
  h->api14 = FmInterface{Api14Slots(), h};
  return h;
}

void FmHostFree(FmHost *h) {
  if (!h) return;
  // The sink goes first. The host itself lives on if the plug-in still holds references to it.
  FmHostReleaseSink(h);
  FmHostRelease(h);
}

IUnknown *FmHostObject(FmHost *h) { return reinterpret_cast<IUnknown *>(&h->api0); }
FmSession *FmHostSession(FmHost *h) { return h->session; }

void FmHostSetKeepsMemory(FmHost *h, bool keeps) { h->keepsMemory = keeps; }

void FmHostSetOffered(FmHost *h, int interfaceIndex, bool offered) {
  // Any other index is ignored, so api0 is always on offer.
  if (interfaceIndex == HostApi13) h->offered13 = offered;
  if (interfaceIndex == HostApi14) h->offered14 = offered;
}

void FmHostFail(FmHost *h, int slot, FmFailureKind kind, int32_t code, int32_t times) {
  // An out-of-range slot is ignored.
  if (slot < 0 || slot >= FmSlotCount) return;
  FmSlotFailure &f = h->failures[slot];
  f.kind = kind;
  // Codes that do not belong to the kind are zeroed.
  f.hresult = kind == FailHresult ? (HRESULT)code : S_OK;
  f.hostError = kind == FailHostError ? code : 0;
  f.remaining = times;
}

void FmHostFailAll(FmHost *h, FmFailureKind kind, int32_t code, int32_t times) {
  // Starts at 3, skipping IUnknown's slots, which never go through Blocked.
  for (int slot = 3; slot < FmSlotCount; slot++) FmHostFail(h, slot, kind, code, times);
}

void FmHostFailCall(FmHost *h, uint32_t index, FmFailureKind kind, int32_t code) {
  h->failCall = index;
  h->callFailure.kind = kind;
  h->callFailure.hresult = kind == FailHresult ? (HRESULT)code : S_OK;
  h->callFailure.hostError = kind == FailHostError ? code : 0;
  // Fires once: Blocked counts it down to 0.
  h->callFailure.remaining = 1;
}

void FmHostClearFailures(FmHost *h) {
  FmHostFailAll(h, FailNone, 0, 0);
  // failCall set to UINT32_MAX is never reached in practice.
  FmHostFailCall(h, UINT32_MAX, FailNone, 0);
}

void FmHostRecordCalls(FmHost *h, bool record) { h->recordCalls = record; }
const std::vector<int32_t> &FmHostCalls(FmHost *h) { return h->calls; }

uint32_t FmHostCallCount(FmHost *h, int slot) {
  // An out-of-range slot reads as 0.
  return slot >= 0 && slot < FmSlotCount ? h->counts[slot] : 0;
}

void FmHostResetCalls(FmHost *h) {
  h->calls.clear();
  // callNumber restarts, so the index given to FmHostFailCall counts from the next call. Failures
  // set before are left in place.
  h->callNumber = 0;
  memset(h->counts, 0, sizeof h->counts);
}

HINSTANCE FmHostClientModule(FmHost *h) { return h->module; }
int32_t FmHostClientVersion(FmHost *h) { return h->clientVersion; }

const std::vector<std::pair<int32_t, std::string>> &FmHostRegistration(FmHost *h) {
  return h->registration;
}

// Counts only kept blocks. Since each slot entry frees them, right after a call this shows how
// many that call handed out in host-keeps mode.
uint32_t FmHostBlocksOutstanding(FmHost *h) { return (uint32_t)h->kept.size(); }
