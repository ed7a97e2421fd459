// The offline host's COM face. Each interface is a class of virtual functions
// declared in slot order, so that slot N of its table is the N-th function,
// as the plug-in calls it. The functions forward to one plain function per
// slot, whose type is checked against the runtime's interface header at
// compile time.
#include "host/face.h"

#include <cstring>
#include <type_traits>

#include "host/paths.h"
#include "runtime/hostiface.h"
#include "util/encoding.h"

typedef void (*AnyFunction)(void);

// What every interface of the face shares: IUnknown, answered for the host.
struct FmFace : IUnknown {
  FmHost *host = nullptr;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
};

struct FmHost {
  FmFace *api0 = nullptr, *api13 = nullptr, *api14 = nullptr;
  int32_t references = 1;
  FmSession *session = nullptr;
  IUnknown *sink = nullptr;
  IFrameMakerNotifications0 *notifications = nullptr;
  bool keepsMemory = false;
  bool offered13 = true, offered14 = true;
  HINSTANCE module = nullptr;
  int32_t clientVersion = 0;
  std::vector<std::pair<int32_t, std::string>> registration;
  std::vector<void *> made;  // blocks handed out by the call in progress
  std::vector<void *> kept;  // blocks handed out while the host keeps ownership
  FmSlotFailure failures[FmSlotCount];
  uint32_t counts[FmSlotCount] = {};
  bool recordCalls = false;
  std::vector<int32_t> calls;
};

namespace {

// Answers of the memory-ownership query.
const HRESULT kHostKeepsMemory = 0;
const HRESULT kClientFreesMemory = 1;

enum StatusBits : int32_t { StatusNoFile = 1, StatusBadFile = 2, StatusFailed = 4 };

FmHost *HostOf(IUnknown *self) { return static_cast<FmFace *>(self)->host; }

bool SameId(const IID &a, const IID &b) { return memcmp(&a, &b, sizeof a) == 0; }

// ---- Blocks handed out --------------------------------------------------------

void *Hand(FmHost *h, size_t size) {
  void *block = CoTaskMemAlloc(size ? size : 1);
  if (block) h->made.push_back(block);
  return block;
}

char *HandText(FmHost *h, const std::string &text) {
  char *block = static_cast<char *>(Hand(h, text.size() + 1));
  if (block) memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// The call succeeded: its blocks are the plug-in's, or the host's to free later.
void Commit(FmHost *h) {
  if (h->keepsMemory) h->kept.insert(h->kept.end(), h->made.begin(), h->made.end());
  h->made.clear();
}

void Abandon(FmHost *h) {
  for (void *block : h->made) CoTaskMemFree(block);
  h->made.clear();
}

void FreeKept(FmHost *h) {
  for (void *block : h->kept) CoTaskMemFree(block);
  h->kept.clear();
}

// ---- The frame of every slot ----------------------------------------------------

// Counts the call and frees what the host kept from the previous one (the
// plug-in has copied it by now). True when an injected failure answers the
// call instead: *result is then the answer.
bool Blocked(FmHost *h, int slot, int32_t *err, HRESULT *result) {
  h->counts[slot]++;
  if (h->recordCalls) h->calls.push_back(slot);
  FreeKept(h);
  FmSlotFailure &f = h->failures[slot];
  if (f.kind == FailNone || f.remaining == 0) return false;
  if (f.remaining > 0) f.remaining--;
  *result = f.kind == FailHresult ? f.hresult : S_OK;
  if (f.kind == FailHostError) {
    if (err)
      *err = f.hostError;
    else
      *result = E_FAIL;  // a slot without an error out-parameter can only fail
  }
  return true;
}

#define SLOT_ENTER(slotType, err) \
  FmHost *h = HostOf(self);       \
  HRESULT blocked;                \
  if (Blocked(h, HostSlot::slotType::number, err, &blocked)) return blocked

#define SLOT_CHECK(slotType, fn) \
  static_assert(std::is_same<decltype(fn), HostSlot::slotType::Fn>::value, #fn)

// ---- Values across the interface ------------------------------------------------

// The model's values and text locations are the records' own, code for code.
constexpr bool SameCode(int32_t host, int32_t record) { return host == record; }
static_assert(SameCode(FmValueInt, ValueInt) && SameCode(FmValueMetric, ValueMetric) &&
                  SameCode(FmValueString, ValueString) && SameCode(FmValueId, ValueId) &&
                  SameCode(FmValueInts, ValueInts) && SameCode(FmValueStrings, ValueStrings) &&
                  SameCode(FmValueRange, ValueTextRange) && SameCode(FmValueMetrics, ValueArray32),
              "the host's value types are the records' value types");
static_assert(SameCode(FmOffsetEnd, TextOffsetEnd), "the end of a paragraph");
static_assert(SameCode(FmTextItemString, TextItemString), "the text item that carries a text");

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
      if (v.nullText) return true;
      return (out->payload.text = HandText(h, v.text)) != nullptr;
    case FmValueRange:
      out->payload.range = TextRange{{v.range.start.object, v.range.start.offset},
                                     {v.range.end.object, v.range.end.offset}};
      return true;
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
      for (size_t i = 0; i < v.strings.size(); i++)
        if (!(items[i] = HandText(h, v.strings[i]))) return false;
      return true;
    }
    case FmValueNone:
      return true;
  }
  return true;
}

// A value from the plug-in; false for a type this host does not take or an
// array whose count and pointer disagree.
bool FromTyped(const TypedValue &t, FmValue *out) {
  *out = FmValue();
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
      if (t.payload.ints.count && !t.payload.ints.items) return false;
      out->numbers.assign(t.payload.ints.items, t.payload.ints.items + t.payload.ints.count);
      return true;
    case FmValueStrings:
      if (t.payload.strings.count && !t.payload.strings.items) return false;
      for (uint32_t i = 0; i < t.payload.strings.count; i++) {
        const char *s = t.payload.strings.items[i];
        out->strings.push_back(s ? s : "");
      }
      return true;
    default:
      return false;
  }
}

bool ToPropList(FmHost *h, const std::vector<FmProperty> &props, PropValList *out) {
  out->count = 0;
  out->items = nullptr;
  if (props.empty()) return true;
  PropVal *items = static_cast<PropVal *>(Hand(h, props.size() * sizeof(PropVal)));
  if (!items) return false;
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
  return FmGetValue(h->session, doc, object, prop->number, out);
}

int32_t Numeric(const FmValue &v) {
  return v.type == FmValueInt || v.type == FmValueId || v.type == FmValueMetric ? v.number : 0;
}

FmTextLoc Loc(const TextLoc &l) { return FmTextLoc{l.objectId, l.offset}; }

// ---- IUnknown ---------------------------------------------------------------------

HRESULT MemoryOwnershipSlot(IUnknown *self, int32_t) {
  return HostOf(self)->keepsMemory ? kHostKeepsMemory : kClientFreesMemory;
}
SLOT_CHECK(MemoryOwnership, MemoryOwnershipSlot);

HRESULT ModuleHandleSlot(IUnknown *self, HINSTANCE module) {
  HostOf(self)->module = module;
  return S_OK;
}
SLOT_CHECK(ModuleHandle, ModuleHandleSlot);

// ---- Registration and the session -----------------------------------------------

void DropSink(FmHost *h) {
  if (h->notifications) h->notifications->Release();
  if (h->sink) h->sink->Release();
  h->notifications = nullptr;
  h->sink = nullptr;
}

// Keeps a reference on the sink; the host calls the plug-in through it.
HRESULT RegisterClientSlot(IUnknown *self, IUnknown *sink, int32_t version,
                           const PropValList *registration) {
  SLOT_ENTER(RegisterClient, nullptr);
  if (!sink || (registration && registration->count && !registration->items)) return E_INVALIDARG;
  void *notifications = nullptr;
  if (FAILED(sink->QueryInterface(IID_IFrameMakerNotifications0, &notifications)))
    return E_NOINTERFACE;
  DropSink(h);
  sink->AddRef();
  h->sink = sink;
  h->notifications = static_cast<IFrameMakerNotifications0 *>(notifications);
  h->clientVersion = version;
  h->registration.clear();
  for (uint32_t i = 0; registration && i < registration->count; i++) {
    const PropVal &p = registration->items[i];
    if (p.value.type == FmValueString && p.value.payload.text)
      h->registration.push_back({p.prop.number, p.value.payload.text});
  }
  return S_OK;
}
SLOT_CHECK(RegisterClient, RegisterClientSlot);

HRESULT SetNotificationSlot(IUnknown *self, int32_t notification, int32_t on, int32_t *err) {
  SLOT_ENTER(SetNotification, err);
  if (!err) return E_INVALIDARG;
  h->session->notifications[notification] = on;
  *err = 0;
  return S_OK;
}
SLOT_CHECK(SetNotification, SetNotificationSlot);

HRESULT AlertSlot(IUnknown *self, const char *message, int32_t type, int32_t *answer) {
  SLOT_ENTER(Alert, nullptr);
  if (!message || !answer) return E_INVALIDARG;
  *answer = FmAlert(h->session, message, type);
  return S_OK;
}
SLOT_CHECK(Alert, AlertSlot);

HRESULT ConsolePrintSlot(IUnknown *self, const char *text, int32_t *err) {
  SLOT_ENTER(ConsolePrint, err);
  if (!text || !err) return E_INVALIDARG;
  FmConsolePrint(h->session, text);
  *err = 0;
  return S_OK;
}
SLOT_CHECK(ConsolePrint, ConsolePrintSlot);

HRESULT ChooseFromListSlot(IUnknown *self, int32_t *answer, int32_t *selected, const char *title,
                           const StringList *items, int32_t defaultIndex) {
  SLOT_ENTER(ChooseFromList, nullptr);
  if (!answer || !selected || !items || (items->count && !items->items)) return E_INVALIDARG;
  std::vector<std::string> choices;
  for (uint32_t i = 0; i < items->count; i++) {
    if (!items->items[i]) return E_INVALIDARG;
    choices.push_back(items->items[i]);
  }
  *answer = FmChooseFromList(h->session, title, choices, defaultIndex, selected);
  return S_OK;
}
SLOT_CHECK(ChooseFromList, ChooseFromListSlot);

// ---- Menus ------------------------------------------------------------------------

HRESULT DefineMenuSlot(IUnknown *self, const char *tag, const char *label, int32_t *err,
                       uint32_t *menu) {
  SLOT_ENTER(DefineMenu, err);
  if (!err || !menu) return E_INVALIDARG;
  *err = FmDefineMenu(h->session, tag, label, menu);
  return S_OK;
}
SLOT_CHECK(DefineMenu, DefineMenuSlot);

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
SLOT_CHECK(AddCommandToMenu, AddCommandToMenuSlot);

HRESULT AddMenuToMenuSlot(IUnknown *self, uint32_t toMenu, uint32_t menu, int32_t *err) {
  SLOT_ENTER(AddMenuToMenu, err);
  if (!err) return E_INVALIDARG;
  *err = AddItem(h, toMenu, menu, true);
  return S_OK;
}
SLOT_CHECK(AddMenuToMenu, AddMenuToMenuSlot);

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
  if (*err) *menu = 0;
  return S_OK;
}
SLOT_CHECK(DefineAndAddMenu, DefineAndAddMenuSlot);

HRESULT DefineAndAddCommandSlot(IUnknown *self, int32_t number, uint32_t menu, const char *tag,
                                const char *label, const char *shortcut, int32_t *err,
                                uint32_t *command) {
  SLOT_ENTER(DefineAndAddCommand, err);
  if (!err || !command) return E_INVALIDARG;
  *command = 0;
  *err = IsMenu(h, menu) ? FmDefineCommand(h->session, number, tag, label, shortcut, command)
                         : FmErrBadObject;
  if (!*err) *err = FmAddToMenu(h->session, menu, *command);
  if (*err) *command = 0;
  return S_OK;
}
SLOT_CHECK(DefineAndAddCommand, DefineAndAddCommandSlot);

// ---- Documents --------------------------------------------------------------------

// The result list of an open or save: entry 3, one word of status bits.
bool ReturnList(FmHost *h, int error, PropValList *out) {
  int32_t status = 0;
  if (error == FmErrNoFile)
    status = StatusNoFile;
  else if (error == FmErrBadFile)
    status = StatusBadFile;
  else if (error)
    status = StatusFailed;
  FmValue word;
  word.type = FmValueInts;
  word.numbers.push_back(status);
  return ToPropList(h, {FmProperty{3, word}}, out);
}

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
  Commit(h);
  return S_OK;
}
SLOT_CHECK(OpenDocument, OpenDocumentSlot);

// Save names arrive in UTF-8; the host keeps its paths in FrameRoman.
std::string FromUtf8(const char *name) {
  for (const char *c = name; *c; c++) {
    if ((unsigned char)*c < 0x80) continue;
    char *converted = Utf8ToEncoding(name, 0);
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
SLOT_CHECK(SaveDocument, SaveDocumentSlot);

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
SLOT_CHECK(NewCustomDocument, NewCustomDocumentSlot);

HRESULT CloseDocumentSlot(IUnknown *self, uint32_t doc, int32_t, int32_t *err) {
  SLOT_ENTER(CloseDocument, err);
  if (!err) return E_INVALIDARG;
  *err = FmClose(h->session, doc);
  return S_OK;
}
SLOT_CHECK(CloseDocument, CloseDocumentSlot);

HRESULT RedisplayDocumentSlot(IUnknown *self, uint32_t doc, int32_t *err) {
  SLOT_ENTER(RedisplayDocument, err);
  if (!err) return E_INVALIDARG;
  *err = FmFindDoc(h->session, doc) ? FmOk : FmErrBadDocument;
  return S_OK;
}
SLOT_CHECK(RedisplayDocument, RedisplayDocumentSlot);

// ---- Objects and text ----------------------------------------------------------------

HRESULT DeleteObjectSlot(IUnknown *self, uint32_t doc, uint32_t object, int32_t *err) {
  SLOT_ENTER(DeleteObject, err);
  if (!err) return E_INVALIDARG;
  *err = FmDeleteObject(h->session, doc, object);
  return S_OK;
}
SLOT_CHECK(DeleteObject, DeleteObjectSlot);

HRESULT GetNamedObjectSlot(IUnknown *self, uint32_t doc, int32_t type, const char *name,
                           int32_t *err, uint32_t *object) {
  SLOT_ENTER(GetNamedObject, err);
  if (!name || !err || !object) return E_INVALIDARG;
  *err = FmGetNamedObject(h->session, doc, type, name, object);
  return S_OK;
}
SLOT_CHECK(GetNamedObject, GetNamedObjectSlot);

HRESULT AddTextSlot(IUnknown *self, uint32_t doc, const TextLoc *where, const char *text,
                    int32_t *err, TextLoc *after) {
  SLOT_ENTER(AddText, err);
  if (!where || !text || !err || !after) return E_INVALIDARG;
  FmTextLoc at;
  *err = FmAddText(h->session, doc, Loc(*where), text, &at);
  *after = TextLoc{at.object, at.offset};
  return S_OK;
}
SLOT_CHECK(AddText, AddTextSlot);

HRESULT GetTextSlot(IUnknown *self, uint32_t doc, const TextRange *range, int32_t types,
                    int32_t *err, TextItemList *out) {
  SLOT_ENTER(GetText, err);
  if (!range || !err || !out) return E_INVALIDARG;
  out->count = 0;
  out->items = nullptr;
  std::vector<FmTextItem> items;
  *err = FmGetText(h->session, doc, FmTextRange{Loc(range->start), Loc(range->end)}, types, &items);
  if (*err || items.empty()) return S_OK;
  TextItem *array = static_cast<TextItem *>(Hand(h, items.size() * sizeof(TextItem)));
  bool ok = array != nullptr;
  for (size_t i = 0; ok && i < items.size(); i++) {
    array[i].offset = items[i].offset;
    array[i].type = items[i].type;
    array[i].data = items[i].object;
    if (items[i].type == FmTextItemString) ok = (array[i].text = HandText(h, items[i].text));
  }
  if (!ok) {
    Abandon(h);
    return E_OUTOFMEMORY;
  }
  out->count = (uint32_t)items.size();
  out->items = array;
  Commit(h);
  return S_OK;
}
SLOT_CHECK(GetText, GetTextSlot);

HRESULT NewTableSlot(IUnknown *self, uint32_t doc, const char *format, int32_t columns,
                     int32_t bodyRows, int32_t headingRows, int32_t footingRows, TextLoc where,
                     int32_t *err, uint32_t *table) {
  SLOT_ENTER(NewTable, err);
  if (!format || !err || !table) return E_INVALIDARG;
  *err = FmNewTable(h->session, doc, format, columns, bodyRows, headingRows, footingRows,
                    Loc(where), table);
  return S_OK;
}
SLOT_CHECK(NewTable, NewTableSlot);

// ---- Properties -------------------------------------------------------------------

HRESULT GetPropsSlot(IUnknown *self, uint32_t doc, uint32_t object, int32_t *err,
                     PropValList *out) {
  SLOT_ENTER(GetProps, err);
  if (!err || !out) return E_INVALIDARG;
  out->count = 0;
  out->items = nullptr;
  std::vector<FmProperty> props;
  *err = FmGetProps(h->session, doc, object, &props);
  if (!*err && !ToPropList(h, props, out)) {
    Abandon(h);
    out->count = 0;
    out->items = nullptr;
    return E_OUTOFMEMORY;
  }
  Commit(h);
  return S_OK;
}
SLOT_CHECK(GetProps, GetPropsSlot);

HRESULT SetPropsSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropValList *props,
                     int32_t *err) {
  SLOT_ENTER(SetProps, err);
  if (!props || !err || !ValidList(props)) return E_INVALIDARG;
  std::vector<FmProperty> list;
  for (uint32_t i = 0; i < props->count; i++) {
    FmValue value;
    if (!FromTyped(props->items[i].value, &value)) {
      *err = FmErrBadArgument;
      return S_OK;
    }
    list.push_back({props->items[i].prop.number, value});
  }
  *err = FmSetProps(h->session, doc, object, list);
  return S_OK;
}
SLOT_CHECK(SetProps, SetPropsSlot);

HRESULT GetIntSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                   int32_t *err, int32_t *value) {
  SLOT_ENTER(GetInt, err);
  if (!prop || !err || !value) return E_INVALIDARG;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  *value = Numeric(v);
  return S_OK;
}
SLOT_CHECK(GetInt, GetIntSlot);

HRESULT SetIntSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                   int32_t value, int32_t *err) {
  SLOT_ENTER(SetInt, err);
  if (!prop || !err) return E_INVALIDARG;
  *err = FmSetValue(h->session, doc, object, prop->number, FmIntValue(value));
  return S_OK;
}
SLOT_CHECK(SetInt, SetIntSlot);

HRESULT GetIdSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                  int32_t *err, uint32_t *id) {
  SLOT_ENTER(GetId, err);
  if (!prop || !err || !id) return E_INVALIDARG;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  *id = (uint32_t)Numeric(v);
  return S_OK;
}
SLOT_CHECK(GetId, GetIdSlot);

HRESULT SetIdSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop, uint32_t id,
                  int32_t *err) {
  SLOT_ENTER(SetId, err);
  if (!prop || !err) return E_INVALIDARG;
  *err = FmSetValue(h->session, doc, object, prop->number, FmIdValue(id));
  return S_OK;
}
SLOT_CHECK(SetId, SetIdSlot);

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
SLOT_CHECK(GetTextRange, GetTextRangeSlot);

HRESULT SetTextRangeSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                         const TextRange *range, int32_t *err) {
  SLOT_ENTER(SetTextRange, err);
  if (!prop || !range || !err) return E_INVALIDARG;
  FmValue v;
  v.type = FmValueRange;
  v.range = FmTextRange{Loc(range->start), Loc(range->end)};
  *err = FmSetValue(h->session, doc, object, prop->number, v);
  return S_OK;
}
SLOT_CHECK(SetTextRange, SetTextRangeSlot);

HRESULT GetStringSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                      int32_t *err, char **text) {
  SLOT_ENTER(GetString, err);
  if (!prop || !err || !text) return E_INVALIDARG;
  *text = nullptr;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  if (*err || v.nullText) return S_OK;  // an absent text stays null
  if (!(*text = HandText(h, v.text))) return E_OUTOFMEMORY;
  Commit(h);
  return S_OK;
}
SLOT_CHECK(GetString, GetStringSlot);

HRESULT SetStringSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                      const char *text, int32_t *err) {
  SLOT_ENTER(SetString, err);
  if (!prop || !err) return E_INVALIDARG;
  *err = FmSetValue(h->session, doc, object, prop->number, FmStringValue(text));
  return S_OK;
}
SLOT_CHECK(SetString, SetStringSlot);

HRESULT GetMetricsSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                       int32_t *err, MetricList *list) {
  SLOT_ENTER(GetMetrics, err);
  if (!prop || !err || !list) return E_INVALIDARG;
  list->count = 0;
  list->items = nullptr;
  FmValue v;
  *err = ReadProp(h, doc, object, prop, &v);
  if (*err || v.numbers.empty()) return S_OK;
  int32_t *items = static_cast<int32_t *>(Hand(h, v.numbers.size() * sizeof(int32_t)));
  if (!items) return E_OUTOFMEMORY;
  memcpy(items, v.numbers.data(), v.numbers.size() * sizeof(int32_t));
  list->count = (uint32_t)v.numbers.size();
  list->items = items;
  Commit(h);
  return S_OK;
}
SLOT_CHECK(GetMetrics, GetMetricsSlot);

HRESULT SetMetricsSlot(IUnknown *self, uint32_t doc, uint32_t object, const PropIdent *prop,
                       const MetricList *list, int32_t *err) {
  SLOT_ENTER(SetMetrics, err);
  if (!prop || !list || !err || (list->count && !list->items)) return E_INVALIDARG;
  FmValue v;
  v.type = FmValueMetrics;
  v.numbers.assign(list->items, list->items + list->count);
  *err = FmSetValue(h->session, doc, object, prop->number, v);
  return S_OK;
}
SLOT_CHECK(SetMetrics, SetMetricsSlot);

#undef SLOT_ENTER
#undef SLOT_CHECK

// ---- The interfaces ------------------------------------------------------------------

#define FM_UNUSED(n) \
  virtual HRESULT STDMETHODCALLTYPE Unused##n() { return E_NOTIMPL; }

// IFrameMakerApi0: every slot from 3 to 164, in order.
struct FmApi0 final : FmFace {
  virtual HRESULT STDMETHODCALLTYPE RegisterClient(IUnknown *sink, int32_t version,
                                                   const PropValList *registration) {  // 3
    return RegisterClientSlot(this, sink, version, registration);
  }
  FM_UNUSED(4);
  FM_UNUSED(5);
  FM_UNUSED(6);
  FM_UNUSED(7);
  virtual HRESULT STDMETHODCALLTYPE SetNotification(int32_t notification, int32_t on,
                                                    int32_t *err) {  // 8
    return SetNotificationSlot(this, notification, on, err);
  }
  FM_UNUSED(9);
  FM_UNUSED(10);
  FM_UNUSED(11);
  FM_UNUSED(12);
  virtual HRESULT STDMETHODCALLTYPE DefineMenu(const char *tag, const char *label, int32_t *err,
                                               uint32_t *menu) {  // 13
    return DefineMenuSlot(this, tag, label, err, menu);
  }
  virtual HRESULT STDMETHODCALLTYPE AddCommandToMenu(uint32_t menu, uint32_t command,
                                                     int32_t *err) {  // 14
    return AddCommandToMenuSlot(this, menu, command, err);
  }
  virtual HRESULT STDMETHODCALLTYPE AddMenuToMenu(uint32_t toMenu, uint32_t menu,
                                                  int32_t *err) {  // 15
    return AddMenuToMenuSlot(this, toMenu, menu, err);
  }
  virtual HRESULT STDMETHODCALLTYPE DefineAndAddMenu(uint32_t toMenu, const char *tag,
                                                     const char *label, int32_t *err,
                                                     uint32_t *menu) {  // 16
    return DefineAndAddMenuSlot(this, toMenu, tag, label, err, menu);
  }
  FM_UNUSED(17);
  FM_UNUSED(18);
  FM_UNUSED(19);
  virtual HRESULT STDMETHODCALLTYPE Alert(const char *message, int32_t type,
                                          int32_t *answer) {  // 20
    return AlertSlot(this, message, type, answer);
  }
  FM_UNUSED(21);
  FM_UNUSED(22);
  FM_UNUSED(23);
  virtual HRESULT STDMETHODCALLTYPE ConsolePrint(const char *text, int32_t *err) {  // 24
    return ConsolePrintSlot(this, text, err);
  }
  FM_UNUSED(25);
  virtual HRESULT STDMETHODCALLTYPE ChooseFromList(int32_t *answer, int32_t *selected,
                                                   const char *title, const StringList *items,
                                                   int32_t defaultIndex) {  // 26
    return ChooseFromListSlot(this, answer, selected, title, items, defaultIndex);
  }
  FM_UNUSED(27);
  FM_UNUSED(28);
  FM_UNUSED(29);
  FM_UNUSED(30);
  FM_UNUSED(31);
  virtual HRESULT STDMETHODCALLTYPE OpenDocument(const char *fileName, const PropValList *params,
                                                 int32_t *err, uint32_t *doc,
                                                 PropValList *returnParams) {  // 32
    return OpenDocumentSlot(this, fileName, params, err, doc, returnParams);
  }
  virtual HRESULT STDMETHODCALLTYPE SaveDocument(uint32_t docId, const char *fileName,
                                                 const PropValList *params, int32_t *err,
                                                 uint32_t *saved,
                                                 PropValList *returnParams) {  // 33
    return SaveDocumentSlot(this, docId, fileName, params, err, saved, returnParams);
  }
  virtual HRESULT STDMETHODCALLTYPE NewCustomDocument(int32_t width, int32_t height,
                                                      int32_t columns, int32_t gap, int32_t top,
                                                      int32_t bottom, int32_t inside,
                                                      int32_t outside, int32_t sidedness,
                                                      int32_t visible, int32_t *err,
                                                      uint32_t *doc) {  // 34
    return NewCustomDocumentSlot(this, width, height, columns, gap, top, bottom, inside, outside,
                                 sidedness, visible, err, doc);
  }
  virtual HRESULT STDMETHODCALLTYPE CloseDocument(uint32_t doc, int32_t a1, int32_t *err) {  // 35
    return CloseDocumentSlot(this, doc, a1, err);
  }
  FM_UNUSED(36);
  FM_UNUSED(37);
  FM_UNUSED(38);
  FM_UNUSED(39);
  FM_UNUSED(40);
  FM_UNUSED(41);
  FM_UNUSED(42);
  FM_UNUSED(43);
  FM_UNUSED(44);
  FM_UNUSED(45);
  FM_UNUSED(46);
  FM_UNUSED(47);
  FM_UNUSED(48);
  FM_UNUSED(49);
  FM_UNUSED(50);
  FM_UNUSED(51);
  FM_UNUSED(52);
  FM_UNUSED(53);
  FM_UNUSED(54);
  FM_UNUSED(55);
  FM_UNUSED(56);
  FM_UNUSED(57);
  FM_UNUSED(58);
  FM_UNUSED(59);
  FM_UNUSED(60);
  FM_UNUSED(61);
  FM_UNUSED(62);
  FM_UNUSED(63);
  FM_UNUSED(64);
  FM_UNUSED(65);
  virtual HRESULT STDMETHODCALLTYPE RedisplayDocument(uint32_t doc, int32_t *err) {  // 66
    return RedisplayDocumentSlot(this, doc, err);
  }
  virtual HRESULT STDMETHODCALLTYPE DeleteObject(uint32_t doc, uint32_t object,
                                                 int32_t *err) {  // 67
    return DeleteObjectSlot(this, doc, object, err);
  }
  virtual HRESULT STDMETHODCALLTYPE GetNamedObject(uint32_t doc, int32_t type, const char *name,
                                                   int32_t *err, uint32_t *object) {  // 68
    return GetNamedObjectSlot(this, doc, type, name, err, object);
  }
  FM_UNUSED(69);
  FM_UNUSED(70);
  FM_UNUSED(71);
  FM_UNUSED(72);
  virtual HRESULT STDMETHODCALLTYPE AddText(uint32_t doc, const TextLoc *where, const char *text,
                                            int32_t *err, TextLoc *after) {  // 73
    return AddTextSlot(this, doc, where, text, err, after);
  }
  FM_UNUSED(74);
  FM_UNUSED(75);
  FM_UNUSED(76);
  FM_UNUSED(77);
  FM_UNUSED(78);
  FM_UNUSED(79);
  FM_UNUSED(80);
  FM_UNUSED(81);
  FM_UNUSED(82);
  virtual HRESULT STDMETHODCALLTYPE GetProps(uint32_t doc, uint32_t object, int32_t *err,
                                             PropValList *out) {  // 83
    return GetPropsSlot(this, doc, object, err, out);
  }
  virtual HRESULT STDMETHODCALLTYPE SetProps(uint32_t doc, uint32_t object,
                                             const PropValList *props, int32_t *err) {  // 84
    return SetPropsSlot(this, doc, object, props, err);
  }
  virtual HRESULT STDMETHODCALLTYPE GetInt(uint32_t doc, uint32_t object, const PropIdent *prop,
                                           int32_t *err, int32_t *value) {  // 85
    return GetIntSlot(this, doc, object, prop, err, value);
  }
  virtual HRESULT STDMETHODCALLTYPE SetInt(uint32_t doc, uint32_t object, const PropIdent *prop,
                                           int32_t value, int32_t *err) {  // 86
    return SetIntSlot(this, doc, object, prop, value, err);
  }
  FM_UNUSED(87);
  FM_UNUSED(88);
  virtual HRESULT STDMETHODCALLTYPE GetId(uint32_t doc, uint32_t object, const PropIdent *prop,
                                          int32_t *err, uint32_t *id) {  // 89
    return GetIdSlot(this, doc, object, prop, err, id);
  }
  virtual HRESULT STDMETHODCALLTYPE SetId(uint32_t doc, uint32_t object, const PropIdent *prop,
                                          uint32_t id, int32_t *err) {  // 90
    return SetIdSlot(this, doc, object, prop, id, err);
  }
  FM_UNUSED(91);
  FM_UNUSED(92);
  FM_UNUSED(93);
  FM_UNUSED(94);
  virtual HRESULT STDMETHODCALLTYPE GetTextRange(uint32_t doc, uint32_t object,
                                                 const PropIdent *prop, int32_t *err,
                                                 TextRange *range) {  // 95
    return GetTextRangeSlot(this, doc, object, prop, err, range);
  }
  virtual HRESULT STDMETHODCALLTYPE SetTextRange(uint32_t doc, uint32_t object,
                                                 const PropIdent *prop, const TextRange *range,
                                                 int32_t *err) {  // 96
    return SetTextRangeSlot(this, doc, object, prop, range, err);
  }
  virtual HRESULT STDMETHODCALLTYPE GetString(uint32_t doc, uint32_t object, const PropIdent *prop,
                                              int32_t *err, char **text) {  // 97
    return GetStringSlot(this, doc, object, prop, err, text);
  }
  virtual HRESULT STDMETHODCALLTYPE SetString(uint32_t doc, uint32_t object, const PropIdent *prop,
                                              const char *text, int32_t *err) {  // 98
    return SetStringSlot(this, doc, object, prop, text, err);
  }
  FM_UNUSED(99);
  FM_UNUSED(100);
  virtual HRESULT STDMETHODCALLTYPE GetMetrics(uint32_t doc, uint32_t object, const PropIdent *prop,
                                               int32_t *err, MetricList *list) {  // 101
    return GetMetricsSlot(this, doc, object, prop, err, list);
  }
  virtual HRESULT STDMETHODCALLTYPE SetMetrics(uint32_t doc, uint32_t object, const PropIdent *prop,
                                               const MetricList *list, int32_t *err) {  // 102
    return SetMetricsSlot(this, doc, object, prop, list, err);
  }
  FM_UNUSED(103);
  FM_UNUSED(104);
  FM_UNUSED(105);
  FM_UNUSED(106);
  FM_UNUSED(107);
  FM_UNUSED(108);
  FM_UNUSED(109);
  virtual HRESULT STDMETHODCALLTYPE GetText(uint32_t doc, const TextRange *range, int32_t types,
                                            int32_t *err, TextItemList *out) {  // 110
    return GetTextSlot(this, doc, range, types, err, out);
  }
  FM_UNUSED(111);
  FM_UNUSED(112);
  FM_UNUSED(113);
  FM_UNUSED(114);
  FM_UNUSED(115);
  FM_UNUSED(116);
  FM_UNUSED(117);
  FM_UNUSED(118);
  FM_UNUSED(119);
  FM_UNUSED(120);
  FM_UNUSED(121);
  FM_UNUSED(122);
  FM_UNUSED(123);
  FM_UNUSED(124);
  FM_UNUSED(125);
  FM_UNUSED(126);
  FM_UNUSED(127);
  FM_UNUSED(128);
  FM_UNUSED(129);
  FM_UNUSED(130);
  FM_UNUSED(131);
  FM_UNUSED(132);
  FM_UNUSED(133);
  FM_UNUSED(134);
  FM_UNUSED(135);
  FM_UNUSED(136);
  FM_UNUSED(137);
  FM_UNUSED(138);
  FM_UNUSED(139);
  virtual HRESULT STDMETHODCALLTYPE NewTable(uint32_t doc, const char *format, int32_t columns,
                                             int32_t bodyRows, int32_t headingRows,
                                             int32_t footingRows, TextLoc where, int32_t *err,
                                             uint32_t *table) {  // 140
    return NewTableSlot(this, doc, format, columns, bodyRows, headingRows, footingRows, where, err,
                        table);
  }
  FM_UNUSED(141);
  FM_UNUSED(142);
  FM_UNUSED(143);
  FM_UNUSED(144);
  FM_UNUSED(145);
  FM_UNUSED(146);
  FM_UNUSED(147);
  FM_UNUSED(148);
  FM_UNUSED(149);
  FM_UNUSED(150);
  FM_UNUSED(151);
  FM_UNUSED(152);
  FM_UNUSED(153);
  FM_UNUSED(154);
  FM_UNUSED(155);
  FM_UNUSED(156);
  FM_UNUSED(157);
  FM_UNUSED(158);
  FM_UNUSED(159);
  FM_UNUSED(160);
  FM_UNUSED(161);
  FM_UNUSED(162);
  FM_UNUSED(163);
  virtual HRESULT STDMETHODCALLTYPE DefineAndAddCommand(int32_t number, uint32_t menu,
                                                        const char *tag, const char *label,
                                                        const char *shortcut, int32_t *err,
                                                        uint32_t *command) {  // 164
    return DefineAndAddCommandSlot(this, number, menu, tag, label, shortcut, err, command);
  }
};

#undef FM_UNUSED

// IFrameMakerApi13 and IFrameMakerApi14: one slot each.
struct FmApi13 final : FmFace {
  virtual HRESULT STDMETHODCALLTYPE MemoryOwnership(int32_t query) {  // 3
    return MemoryOwnershipSlot(this, query);
  }
};

struct FmApi14 final : FmFace {
  virtual HRESULT STDMETHODCALLTYPE ModuleHandle(HINSTANCE module) {  // 3
    return ModuleHandleSlot(this, module);
  }
};

// No virtual destructor in the interfaces (it would take table slots): each
// face is deleted as what it is.
void Destroy(FmHost *h) {
  FreeKept(h);
  delete static_cast<FmApi0 *>(h->api0);
  delete static_cast<FmApi13 *>(h->api13);
  delete static_cast<FmApi14 *>(h->api14);
  delete h;
}

ULONG Release(FmHost *h) {
  int32_t left = --h->references;
  if (left == 0) Destroy(h);
  return (ULONG)left;
}

}  // namespace

// ---- The face ------------------------------------------------------------------------

HRESULT FmFace::QueryInterface(REFIID iid, void **out) {
  if (!out) return E_INVALIDARG;
  FmFace *face = nullptr;
  if (SameId(iid, IID_IUnknown) || SameId(iid, HostInterfaceIds[HostApi0]))
    face = host->api0;
  else if (host->offered13 && SameId(iid, HostInterfaceIds[HostApi13]))
    face = host->api13;
  else if (host->offered14 && SameId(iid, HostInterfaceIds[HostApi14]))
    face = host->api14;
  *out = static_cast<IUnknown *>(face);
  if (!face) return E_NOINTERFACE;
  host->references++;
  return S_OK;
}

ULONG FmFace::AddRef() { return (ULONG)++host->references; }
ULONG FmFace::Release() { return ::Release(host); }

FmHost *FmHostNew(FmSession *session) {
  FmHost *h = new FmHost;
  h->session = session;
  h->api0 = new FmApi0;
  h->api13 = new FmApi13;
  h->api14 = new FmApi14;
  for (FmFace *face : {h->api0, h->api13, h->api14}) face->host = h;
  return h;
}

void FmHostFree(FmHost *h) {
  if (!h) return;
  FmHostReleaseSink(h);
  Release(h);
}

IUnknown *FmHostObject(FmHost *h) { return h->api0; }
FmSession *FmHostSession(FmHost *h) { return h->session; }

void FmHostSetKeepsMemory(FmHost *h, bool keeps) { h->keepsMemory = keeps; }

void FmHostSetOffered(FmHost *h, int interfaceIndex, bool offered) {
  if (interfaceIndex == HostApi13) h->offered13 = offered;
  if (interfaceIndex == HostApi14) h->offered14 = offered;
}

void FmHostFail(FmHost *h, int slot, FmFailureKind kind, int32_t code, int32_t times) {
  if (slot < 0 || slot >= FmSlotCount) return;
  FmSlotFailure &f = h->failures[slot];
  f.kind = kind;
  f.hresult = kind == FailHresult ? (HRESULT)code : S_OK;
  f.hostError = kind == FailHostError ? code : 0;
  f.remaining = times;
}

void FmHostFailAll(FmHost *h, FmFailureKind kind, int32_t code, int32_t times) {
  for (int slot = 3; slot < FmSlotCount; slot++) FmHostFail(h, slot, kind, code, times);
}

void FmHostClearFailures(FmHost *h) { FmHostFailAll(h, FailNone, 0, 0); }

void FmHostRecordCalls(FmHost *h, bool record) { h->recordCalls = record; }
const std::vector<int32_t> &FmHostCalls(FmHost *h) { return h->calls; }

uint32_t FmHostCallCount(FmHost *h, int slot) {
  return slot >= 0 && slot < FmSlotCount ? h->counts[slot] : 0;
}

void FmHostResetCalls(FmHost *h) {
  h->calls.clear();
  memset(h->counts, 0, sizeof h->counts);
}

bool FmHostHasSink(FmHost *h) { return h->notifications != nullptr; }
HINSTANCE FmHostClientModule(FmHost *h) { return h->module; }
int32_t FmHostClientVersion(FmHost *h) { return h->clientVersion; }

const std::vector<std::pair<int32_t, std::string>> &FmHostRegistration(FmHost *h) {
  return h->registration;
}

uint32_t FmHostBlocksOutstanding(FmHost *h) { return (uint32_t)h->kept.size(); }

// ---- Driving the plug-in ---------------------------------------------------------------

HRESULT FmHostInitialize(FmHost *h, int32_t kind) {
  return h->notifications ? h->notifications->Initialize(kind) : E_FAIL;
}

HRESULT FmHostCommand(FmHost *h, int32_t command) {
  return h->notifications ? h->notifications->Command(command) : E_FAIL;
}

HRESULT FmHostNotify(FmHost *h, int32_t notification, uint32_t object, const char *text,
                     int32_t value) {
  return h->notifications ? h->notifications->Notify(notification, object, text, value) : E_FAIL;
}

HRESULT FmHostMessage(FmHost *h, const char *text) {
  if (!FmNotification(h->session, FmNoteClientMessage)) return E_FAIL;
  return FmHostNotify(h, FmNoteClientMessage, 0, text, 0);
}

HRESULT FmHostQuit(FmHost *h) { return h->notifications ? h->notifications->Quit() : E_FAIL; }

// The host's last references on the sink: the plug-in's connection ends here.
// The face stays alive through it, as the plug-in releases the interfaces it
// holds while its sink is destroyed.
void FmHostReleaseSink(FmHost *h) {
  if (!h->sink) return;
  h->references++;
  FmHostQuit(h);
  DropSink(h);
  Release(h);
}

// ---- Loading a plug-in library --------------------------------------------------------

typedef int (*ClientInitFn)(HINSTANCE, IUnknown *, IUnknown *, PropValList *);

bool FmHostLoadClient(FmHost *h, const char *path, FmClientLibrary *library, std::string *message) {
  *library = FmClientLibrary();
  library->module = LoadLibraryA(path);
  if (!library->module) {
    *message = std::string("cannot load the plug-in library ") + (path ? path : "(none)");
    return false;
  }
  // Through void (*)(void), the type g++ lets stand for any function.
  ClientInitFn init = reinterpret_cast<ClientInitFn>(
      reinterpret_cast<AnyFunction>(GetProcAddress(library->module, "F_ApiClientInit")));
  if (!init) {
    *message = std::string(path) + " does not export F_ApiClientInit";
    FmHostUnloadClient(library);
    return false;
  }
  library->result =
      init(reinterpret_cast<HINSTANCE>(library->module), FmHostObject(h), nullptr, nullptr);
  if (library->result != 0) {
    *message = "F_ApiClientInit answered " + std::to_string(library->result);
    return false;
  }
  return true;
}

void FmHostUnloadClient(FmClientLibrary *library) {
  if (library->module) FreeLibrary(library->module);
  library->module = nullptr;
}
