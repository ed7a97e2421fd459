// The notification sink.
#include "runtime/notify.h"

#include <cstring>

#include "runtime/callbacks.h"
#include "runtime/connection.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

const char kPieceEnd = 30;         // ASCII record separator
const uint32_t kSplitGrowth = 16;  // entries added to the list array when it is full
// Size of GetResource's module-name buffer, terminator included; a name that fills it completely
// is refused.
const DWORD kModuleNameSize = 260;

// Stores the piece at `index`: one of the six fields, else the list.
bool StorePiece(SplitNotification *record, uint32_t index, char *piece, uint32_t *capacity) {
  // The number of fixed text slots, taken from the array itself. With eight pieces, indices 0 to 5
  // go to texts and pieces 6 and 7 become more.items[0] and more.items[1].
  const uint32_t fields = sizeof record->texts / sizeof record->texts[0];
  if (index < fields) {
    record->texts[index] = piece;
    return true;
  }
  StringList &more = record->more;
  // `capacity` is the caller's count of slots in more.items and starts at 0. So the first overflow
  // piece allocates 16 slots and the seventeenth overflow piece grows the array to 32. On failure
  // more.items is left as it was and the caller frees the record.
  if (more.count == *capacity) {
    char **items = static_cast<char **>(
        MemRealloc(more.items, (uint32_t)((*capacity + kSplitGrowth) * sizeof(char *)), 0));
    if (!items) return false;
    more.items = items;
    *capacity += kSplitGrowth;
  }
  more.items[more.count++] = piece;
  return true;
}

// The resource's bytes and size; false when there is no such resource.
bool FindModuleResource(int32_t resourceType, const char *name, const void **data, DWORD *size) {
  HMODULE module = ClientState.module;
  // Only the low 16 bits of resourceType are used, as an integer resource type.
  HRSRC resource = FindResourceA(module, name, MAKEINTRESOURCEA(resourceType & 0xFFFF));
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  *data = loaded ? LockResource(loaded) : nullptr;
  *size = resource ? SizeofResource(module, resource) : 0;
  // Success is judged by the locked pointer, so a resource that is found but cannot be loaded or
  // locked counts as missing, even though *size was still set.
  return *data != nullptr;
}

}  // namespace

// ---- The split record of notification 75 --------------------------------------------

SplitNotification *SplitNotificationText(const char *text) {
  // The record is zeroed, so every text slot and the list start empty and SplitNotificationFree
  // can run on a record that is only partly filled.
  SplitNotification *record =
      static_cast<SplitNotification *>(MemCalloc(1, sizeof(SplitNotification), 0));
  uint32_t capacity = 0;
  const char *piece = text ? text : "";
  // When MemCalloc fails, `record` is null, the loop never runs and null is returned.
  for (uint32_t index = 0; record; index++) {
    // Each piece runs to the next byte 30 or to the end of the text. For example, "ab", byte 30,
    // "c" gives the pieces "ab" and "c", and a separator at the very end yields a last, empty
    // piece.
    const char *end = piece;
    while (*end && *end != kPieceEnd) end++;
    char *copy = StrAlloc((uint32_t)(end - piece));
    if (copy) memcpy(copy, piece, (size_t)(end - piece));
    // StorePiece has not taken the copy when it fails, so the copy is freed here.
    // SplitNotificationFree then releases every piece stored so far.
    if (!copy || !StorePiece(record, index, copy, &capacity)) {
      MemFree(copy);
      SplitNotificationFree(record);
      return nullptr;
    }
    if (!*end) break;
    piece = end + 1;
  }
  return record;
}

void SplitNotificationFree(SplitNotification *record) {
  if (!record) return;
  for (char *text : record->texts) MemFree(text);
  for (uint32_t i = 0; i < record->more.count; i++) MemFree(record->more.items[i]);
  MemFree(record->more.items);
  MemFree(record);
}

// ---- Identity and life ----------------------------------------------------------------

HRESULT FmApiInterfacesC::QueryInterface(REFIID iid, void **object) {
  // All three interfaces forward to the ComUltraliteC base, so they share one reference count and
  // one identity.
  return ComUltraliteC::QueryInterface(iid, object);
}

ULONG FmApiInterfacesC::AddRef(void) { return ComUltraliteC::AddRef(); }

ULONG FmApiInterfacesC::Release(void) { return ComUltraliteC::Release(); }

FrameMakerNotificationsC *FrameMakerNotificationsC::Create(void) {
  FrameMakerNotificationsC *sink = new FrameMakerNotificationsC;
  // The sink is recorded in ClientState only when allocation succeeded; the destructor clears that
  // record again.
  if (sink) ClientState.sink = sink;
  return sink;
}

void *FrameMakerNotificationsC::FindInterface(REFIID iid) {
  // Each interface is returned through its own cast of `this`, because with multiple inheritance
  // every base sits at a different address. COM requires the AddRef before the pointer is
  // returned.
  if (IsEqualGUID(iid, IID_IFrameMakerCMSNotifications0)) {
    IFrameMakerCMSNotifications0 *found = this;
    found->AddRef();
    return found;
  }
  if (IsEqualGUID(iid, IID_IFrameMakerNotifications0)) {
    IFrameMakerNotifications0 *found = this;
    found->AddRef();
    return found;
  }
  if (IsEqualGUID(iid, IID_IFrameMakerNotifications1)) {
    IFrameMakerNotifications1 *found = this;
    found->AddRef();
    return found;
  }
  return ComUltraliteC::FindInterface(iid);
}

FrameMakerNotificationsC::~FrameMakerNotificationsC() {
  // The record is cleared only if it still names this object, so a newer sink stays registered.
  if (ClientState.sink == this) ClientState.sink = nullptr;
  ClientDisconnect();
  // The companion is taken out of ClientState before Release, so any code reached during Release
  // sees null rather than an object that is being released.
  IUnknown *companion = ClientState.companion;
  ClientState.companion = nullptr;
  if (companion) companion->Release();
}

// ---- Notifications ----------------------------------------------------------------------

HRESULT FrameMakerNotificationsC::CMSCommand(int32_t a, void *b, int32_t c, void *d,
                                             CmsResult *result) {
  CmsResult local = {};
  // The plug-in fills a local result. The caller's struct then gets fresh copies of the text and
  // the integers, so the host never holds the plug-in's own blocks.
  ClientCmsCommand(a, b, c, d, &local);
  if (!result) return S_OK;
  *result = CmsResult{};
  result->value = local.value;
  result->text = StrDuplicate(local.text);
  // The host reads `count` integers: without the block it must see none.
  result->items = static_cast<int32_t *>(MemCalloc(local.count, sizeof(int32_t), 0));
  result->count = result->items ? local.count : 0;
  // When the plug-in gave a count but no items, the block stays zeroed, so the host reads `count`
  // zeros.
  if (result->items && local.items) memcpy(result->items, local.items, local.count * sizeof(int32_t));
  return S_OK;
}

HRESULT FrameMakerNotificationsC::Initialize(int32_t initialization) {
  ClientInitialize(initialization);
  return S_OK;
}

HRESULT FrameMakerNotificationsC::Quit(void) {
  // Quit only clears the encoding flag; disconnecting happens when the sink is destroyed.
  ClientState.encodingInitialised = 0;
  return S_OK;
}

HRESULT FrameMakerNotificationsC::Command(int32_t command) {
  ClientCommand(command);
  return S_OK;
}

HRESULT FrameMakerNotificationsC::Message(void *message, int32_t a, int32_t b) {
  ClientMessage(message, a, b);
  return S_OK;
}

HRESULT FrameMakerNotificationsC::DialogEvent(int32_t a, int32_t b, int32_t c) {
  ClientDialogEvent(a, b, c);
  return S_OK;
}

HRESULT FrameMakerNotificationsC::Notify(int32_t notification, uint32_t objectId, const char *text,
                                         int32_t value) {
  if (notification != NoteSplitText) {
    ClientNotify(notification, objectId, text, value);
    return S_OK;
  }
  // Without its record the plug-in could only misread the text: no call.
  SplitNotification *record = SplitNotificationText(text);
  // The record's address is passed in place of the text and is freed as soon as ClientNotify
  // returns, so the plug-in cannot use it after the call.
  if (record) ClientNotify(notification, objectId, reinterpret_cast<const char *>(record), value);
  SplitNotificationFree(record);
  return S_OK;
}

HRESULT FrameMakerNotificationsC::GetResource(int32_t resourceType, const char *name,
                                              ResourceBlock *out) {
  char fileName[kModuleNameSize];
  // For type 0 the data comes from this local buffer; any other type replaces `data` with the
  // resource's own bytes.
  const void *data = fileName;
  DWORD size = 0;
  if (!out) return E_FAIL;
  if (resourceType == 0) {
    DWORD length = GetModuleFileNameA(ClientState.module, fileName, kModuleNameSize);
    if (length == 0 || length >= kModuleNameSize) return E_FAIL;  // a cut name is no name
    // The copied size includes the terminator: a 20-character path copies 21 bytes.
    size = length + 1;
  } else if (!FindModuleResource(resourceType, name, &data, &size)) {
    return E_FAIL;
  }
  // The host gets a CoTaskMemAlloc block it can free with CoTaskMemFree. A resource of size 0
  // still gets a 1-byte block, so a null block always means failure.
  void *block = CoTaskMemAlloc(size ? size : 1);
  if (!block) return E_FAIL;
  memcpy(block, data, size);
  out->size = size;
  out->data = block;
  return S_OK;
}

HRESULT FrameMakerNotificationsC::HtmlDialogEventEx(int32_t a, void *b, void *c) {
  ClientHtmlDialogEvent(a, b, c);
  return S_OK;
}
