// The host's binary interface as the client sees it: the identifiers of the
// host's sixteen interfaces and of its COM class, the slots of the main
// interface that the client calls with their argument order, and the three
// notification interfaces that the client implements for the host. Types and
// constants only: the host includes this header too.
//
// Calling convention of every host slot: a plain function whose first
// argument is the interface pointer, returning an HRESULT. Slots are counted
// from 0; 0 to 2 are IUnknown's.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "runtime/records.h"

// ---- Identifiers -------------------------------------------------------------

// Index of each host interface in the runtime's table of interface pointers.
enum HostInterface {
  HostApi0, HostApi1, HostApi2, HostApi3, HostApi4, HostApi5, HostApi6, HostApi7,
  HostApi8, HostApi9, HostApi10, HostApi11, HostApi12, HostApi13, HostApi14, HostApi15,
  HostInterfaceCount
};

// IFrameMakerApi0 to IFrameMakerApi15, indexed by HostInterface.
inline constexpr IID HostInterfaceIds[HostInterfaceCount] = {
    {0xCA913130, 0x7B0A, 0x11D0, {0x98, 0x5E, 0x00, 0x60, 0x97, 0x0B, 0xEC, 0x0B}},  // 0: main
    {0x9EB9EBDE, 0xEF45, 0x4FAA, {0xBA, 0x83, 0x80, 0xC3, 0x7E, 0x74, 0x6D, 0xD7}},
    {0xF9EDAC1F, 0x75C2, 0x4544, {0xA6, 0x5E, 0x36, 0xE3, 0xC5, 0xA4, 0xDB, 0xA1}},
    {0x755FF112, 0x0DD6, 0x4947, {0xBD, 0xCC, 0xD3, 0x22, 0x28, 0x31, 0x39, 0xA7}},
    {0x5B0455F0, 0x0DB8, 0x11D1, {0x98, 0x6D, 0x00, 0x60, 0x97, 0x0B, 0xEC, 0x0B}},
    {0xEA34B890, 0x2289, 0x11D3, {0xBC, 0x05, 0x00, 0x80, 0x5F, 0xD9, 0x83, 0x89}},
    {0x895D2502, 0x96ED, 0x43E1, {0xA8, 0x8B, 0x45, 0x78, 0xA1, 0xAA, 0xA2, 0xB5}},
    {0xF8A1A179, 0xB5C9, 0x4AF8, {0x8E, 0x1A, 0xDA, 0x71, 0x43, 0x0E, 0xDB, 0xA1}},
    {0x02AC84A3, 0x499F, 0x4128, {0x93, 0x62, 0x0E, 0x38, 0xBB, 0x16, 0x20, 0xC9}},
    {0xB2159D69, 0xA7F0, 0x4978, {0x84, 0xA3, 0xC2, 0xCA, 0x54, 0x98, 0xF9, 0xFE}},
    {0xA76BE1F8, 0xB073, 0x4F2D, {0x95, 0x53, 0x98, 0x54, 0x38, 0x54, 0xE0, 0xFB}},
    {0x9D1E44A4, 0x9CCC, 0x4AB5, {0xB5, 0x55, 0x6F, 0xFA, 0xE7, 0x78, 0x34, 0x2C}},
    {0xEC7B1498, 0xED2D, 0x4278, {0xAE, 0x91, 0x07, 0x48, 0x1B, 0xCB, 0xBF, 0xD0}},
    {0x04C8B860, 0xBC3B, 0x11D0, {0x8E, 0x04, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}},  // 13: memory ownership
    {0xF5AE87C2, 0x3FF6, 0x11D1, {0x94, 0x57, 0x00, 0x80, 0x5F, 0x29, 0x2B, 0x02}},  // 14: module handle
    {0xE1E9B610, 0x97D0, 0x11D3, {0xBC, 0x10, 0x00, 0x80, 0x5F, 0xD9, 0x83, 0x89}},
};

// The order in which start-up asks the host object for its interfaces: the
// first batch of thirteen, then 13, 14 and 15 once the main one is there.
inline constexpr HostInterface HostFirstBatch[13] = {
    HostApi1, HostApi2, HostApi3, HostApi0, HostApi4, HostApi5, HostApi6,
    HostApi7, HostApi8, HostApi9, HostApi10, HostApi11, HostApi12};
inline constexpr HostInterface HostSecondBatch[3] = {HostApi13, HostApi14, HostApi15};

// The host's COM class, used when no other is named.
inline constexpr CLSID HostDefaultClassId = {
    0x539DB5D0, 0xC0C6, 0x11D0, {0x98, 0x5E, 0x00, 0x60, 0x97, 0x0B, 0xEC, 0x0B}};

inline constexpr IID IID_IFrameMakerCMSNotifications0 = {
    0x7AA0C49A, 0x1141, 0x44EF, {0xA7, 0x84, 0x15, 0x55, 0x93, 0xF9, 0x50, 0x25}};
inline constexpr IID IID_IFrameMakerNotifications0 = {
    0xEB813990, 0xB81C, 0x11D0, {0x98, 0x5E, 0x00, 0x60, 0x97, 0x0B, 0xEC, 0x0B}};
inline constexpr IID IID_IFrameMakerNotifications1 = {
    0xA4B8972D, 0x5B3A, 0x4B57, {0x93, 0xC5, 0x3E, 0xB3, 0xD6, 0x2A, 0x4F, 0x1D}};

// ---- Slots of the host interfaces ----------------------------------------------
// One record per operation: `number` is the slot and `Fn` the function type
// stored there. *err* receives the host's own error code (0 when all went
// well); out-parameters follow it. Blocks the host hands back through an
// out-parameter (texts, arrays, lists) come from CoTaskMemAlloc.

#define QUILLON_HOST_SLOT(name, slot, ...)      \
  struct name {                                 \
    static constexpr int number = slot;         \
    typedef HRESULT Fn(IUnknown *self, __VA_ARGS__); \
  }

namespace HostSlot {

// IFrameMakerApi13, slot 3: asked with 1 at start-up; answering 0 means the
// host keeps ownership of the memory it returns.
QUILLON_HOST_SLOT(MemoryOwnership, 3, int32_t query);
// IFrameMakerApi14, slot 3: receives the client library's module handle.
QUILLON_HOST_SLOT(ModuleHandle, 3, HINSTANCE module);

// IFrameMakerApi0. `version` of RegisterClient is always HostClientVersion.
QUILLON_HOST_SLOT(RegisterClient, 3, IUnknown *sink, int32_t version, const PropValList *registration);
QUILLON_HOST_SLOT(SetNotification, 8, int32_t notification, int32_t on, int32_t *err);
QUILLON_HOST_SLOT(DefineMenu, 13, const char *tag, const char *label, int32_t *err, uint32_t *menuId);
QUILLON_HOST_SLOT(AddCommandToMenu, 14, uint32_t menuId, uint32_t commandId, int32_t *err);
QUILLON_HOST_SLOT(AddMenuToMenu, 15, uint32_t toMenuId, uint32_t menuId, int32_t *err);
QUILLON_HOST_SLOT(DefineAndAddMenu, 16, uint32_t toMenuId, const char *tag, const char *label,
                  int32_t *err, uint32_t *menuId);
QUILLON_HOST_SLOT(Alert, 20, const char *message, int32_t alertType, int32_t *answer);
QUILLON_HOST_SLOT(ConsolePrint, 24, const char *text, int32_t *err);
QUILLON_HOST_SLOT(ChooseFromList, 26, int32_t *answer, int32_t *selectedIndex, const char *title,
                  const StringList *items, int32_t defaultIndex);
QUILLON_HOST_SLOT(OpenDocument, 32, const char *fileName, const PropValList *openParams, int32_t *err,
                  uint32_t *docId, PropValList *returnParams);
QUILLON_HOST_SLOT(SaveDocument, 33, uint32_t docId, const char *fileName, const PropValList *saveParams,
                  int32_t *err, uint32_t *savedId, PropValList *returnParams);
QUILLON_HOST_SLOT(NewCustomDocument, 34, int32_t width, int32_t height, int32_t columns,
                  int32_t columnGap, int32_t top, int32_t bottom, int32_t inside, int32_t outside,
                  int32_t sidedness, int32_t makeVisible, int32_t *err, uint32_t *docId);
QUILLON_HOST_SLOT(CloseDocument, 35, uint32_t docId, int32_t flags, int32_t *err);
QUILLON_HOST_SLOT(RedisplayDocument, 66, uint32_t docId, int32_t *err);
QUILLON_HOST_SLOT(DeleteObject, 67, uint32_t docId, uint32_t objectId, int32_t *err);
QUILLON_HOST_SLOT(GetNamedObject, 68, uint32_t docId, int32_t objectType, const char *name,
                  int32_t *err, uint32_t *objectId);
QUILLON_HOST_SLOT(AddText, 73, uint32_t docId, const TextLoc *where, const char *text, int32_t *err,
                  TextLoc *after);
QUILLON_HOST_SLOT(GetProps, 83, uint32_t docId, uint32_t objectId, int32_t *err, PropValList *props);
QUILLON_HOST_SLOT(SetProps, 84, uint32_t docId, uint32_t objectId, const PropValList *props,
                  int32_t *err);
QUILLON_HOST_SLOT(GetInt, 85, uint32_t docId, uint32_t objectId, const PropIdent *prop, int32_t *err,
                  int32_t *value);
QUILLON_HOST_SLOT(SetInt, 86, uint32_t docId, uint32_t objectId, const PropIdent *prop, int32_t value,
                  int32_t *err);
QUILLON_HOST_SLOT(GetId, 89, uint32_t docId, uint32_t objectId, const PropIdent *prop, int32_t *err,
                  uint32_t *id);
QUILLON_HOST_SLOT(SetId, 90, uint32_t docId, uint32_t objectId, const PropIdent *prop, uint32_t id,
                  int32_t *err);
QUILLON_HOST_SLOT(GetTextRange, 95, uint32_t docId, uint32_t objectId, const PropIdent *prop,
                  int32_t *err, TextRange *range);
QUILLON_HOST_SLOT(SetTextRange, 96, uint32_t docId, uint32_t objectId, const PropIdent *prop,
                  const TextRange *range, int32_t *err);
QUILLON_HOST_SLOT(GetString, 97, uint32_t docId, uint32_t objectId, const PropIdent *prop,
                  int32_t *err, char **text);
QUILLON_HOST_SLOT(SetString, 98, uint32_t docId, uint32_t objectId, const PropIdent *prop,
                  const char *text, int32_t *err);
QUILLON_HOST_SLOT(GetMetrics, 101, uint32_t docId, uint32_t objectId, const PropIdent *prop,
                  int32_t *err, MetricList *list);
QUILLON_HOST_SLOT(SetMetrics, 102, uint32_t docId, uint32_t objectId, const PropIdent *prop,
                  const MetricList *list, int32_t *err);
QUILLON_HOST_SLOT(GetText, 110, uint32_t docId, const TextRange *range, int32_t itemTypes,
                  int32_t *err, TextItemList *items);
// `where` is passed by value: an 8-byte record in one register on both targets.
QUILLON_HOST_SLOT(NewTable, 140, uint32_t docId, const char *formatTag, int32_t columns,
                  int32_t bodyRows, int32_t headingRows, int32_t footingRows, TextLoc where,
                  int32_t *err, uint32_t *tableId);
QUILLON_HOST_SLOT(DefineAndAddCommand, 164, int32_t commandNumber, uint32_t menuId, const char *tag,
                  const char *label, const char *shortcut, int32_t *err, uint32_t *commandId);

}  // namespace HostSlot

#undef QUILLON_HOST_SLOT

enum : int32_t { HostClientVersion = 0x15000000 };  // passed to RegisterClient

// The busy answer of a host that rejected a call and asked to retry later.
enum : HRESULT { HostBusy = (HRESULT)0x8001010A };

// ---- The client's notification interfaces ------------------------------------
// Implemented by the client's sink; the host calls them. Every operation but
// GetResource answers S_OK.

struct IFrameMakerCMSNotifications0 : IUnknown {
  virtual HRESULT CMSCommand(int32_t a, void *b, int32_t c, void *d, CmsResult *result) = 0;  // 3
};

struct IFrameMakerNotifications0 : IUnknown {
  virtual HRESULT Initialize(int32_t initialization) = 0;                         // 3
  virtual HRESULT Quit() = 0;                                                     // 4
  virtual HRESULT Command(int32_t command) = 0;                                   // 5
  virtual HRESULT Message(void *message, int32_t a, int32_t b) = 0;               // 6
  virtual HRESULT DialogEvent(int32_t a, int32_t b, int32_t c) = 0;               // 7
  virtual HRESULT Notify(int32_t notification, uint32_t objectId, const char *text,
                         int32_t value) = 0;                                      // 8
  // Resource type 0 asks for the client library's file name.
  virtual HRESULT GetResource(int32_t resourceType, const char *name, ResourceBlock *out) = 0;  // 9
};

struct IFrameMakerNotifications1 : IUnknown {
  virtual HRESULT HtmlDialogEventEx(int32_t a, void *b, void *c) = 0;  // 3
};
