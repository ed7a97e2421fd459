// One plain function per host operation. Each calls one slot of the host's
// main interface and reports failure through HostErrorCode and a neutral
// result; nothing the host allocates reaches the caller. Every text, array and
// list returned is a new heap block that the caller frees (MemFree,
// PropValListFree, TextItemListFree); the return lists of HostOpenDocument and
// HostSaveDocument are the exception (see there).
//
// HostErrorCode is written only on failure, never cleared: the host's own
// error code; -1 when not connected or a COM call failed; -88 when the host
// was busy and rejected the call; -42 when memory ran out for a parameter list
// or a result copy, or a file name could not be converted. To learn whether one call failed, clear it first.
#pragma once

#include <cstdint>

#include "runtime/records.h"
#include "util/hosterror.h"  // HostErrorCode and its values

enum AlertKind : int32_t { AlertConfirm = 1, AlertNote = 2, AlertWarning = 3 };

// ---- Session, menus and dialogues ----------------------------------------------
// Status results are the host's error code (0 when all went well), -1 when not
// connected or the call failed.

int32_t HostSetNotification(int32_t notification, int32_t on);
uint32_t HostDefineMenu(const char *tag, const char *label);
int32_t HostAddCommandToMenu(uint32_t menuId, uint32_t commandId);
int32_t HostAddMenuToMenu(uint32_t toMenuId, uint32_t menuId);
uint32_t HostDefineAndAddMenu(uint32_t toMenuId, const char *tag, const char *label);
uint32_t HostDefineAndAddCommand(int32_t commandNumber, uint32_t menuId, const char *tag,
                                 const char *label, const char *shortcut);
// The host's answer, 0 for OK/Yes; -1 (as for Cancel) when the call failed.
int32_t HostAlert(const char *message, int32_t alertType);
int32_t HostConsolePrint(const char *text);
// 0 when an item was chosen (its index in *selectedIndex), -1 otherwise.
int32_t HostChooseFromList(int32_t *selectedIndex, const char *title, const StringList *items,
                           int32_t defaultIndex);

// ---- Documents -------------------------------------------------------------------

// *returnParams, when given, is pointed at the runtime's return list of the
// operation (one for open, one for save), refilled by every call; whatever
// list it pointed at before is freed first. Free its contents with
// PropValListFree when done.
uint32_t HostOpenDocument(const char *fileName, const PropValList *openParams,
                          PropValList **returnParams);
uint32_t HostSaveDocument(uint32_t docId, const char *fileName, const PropValList *saveParams,
                          PropValList **returnParams);
// Measures are 16.16 fixed-point points.
uint32_t HostNewCustomDocument(int32_t width, int32_t height, int32_t columns, int32_t columnGap,
                               int32_t top, int32_t bottom, int32_t inside, int32_t outside,
                               int32_t sidedness, int32_t makeVisible);
int32_t HostCloseDocument(uint32_t docId, int32_t flags);
int32_t HostRedisplayDocument(uint32_t docId);
// Open with only entry 29 = 1, or with the default open list plus it.
uint32_t HostOpenFile(const char *fileName, int32_t useDefaults);
// Save under fileName (converted to UTF-8 for the host), with the default save
// list or none. A name that cannot be converted whole is not saved under: 0,
// and a console line names the file.
uint32_t HostSaveFile(uint32_t docId, const char *fileName, int32_t useDefaults);

// ---- Objects and text --------------------------------------------------------------

int32_t HostDeleteObject(uint32_t docId, uint32_t objectId);
uint32_t HostGetNamedObject(uint32_t docId, int32_t objectType, const char *name);
TextLoc HostAddText(uint32_t docId, const TextLoc *where, const char *text);
TextItemList HostGetText(uint32_t docId, const TextRange *range, int32_t itemTypes);
uint32_t HostNewTable(uint32_t docId, const char *formatTag, int32_t columns, int32_t bodyRows,
                      int32_t headingRows, int32_t footingRows, TextLoc where);

// ---- Properties --------------------------------------------------------------------

PropValList HostGetProps(uint32_t docId, uint32_t objectId);
void HostSetProps(uint32_t docId, uint32_t objectId, const PropValList *props);
int32_t HostGetInt(uint32_t docId, uint32_t objectId, int32_t propNumber);
void HostSetInt(uint32_t docId, uint32_t objectId, int32_t propNumber, int32_t value);
uint32_t HostGetId(uint32_t docId, uint32_t objectId, int32_t propNumber);
void HostSetId(uint32_t docId, uint32_t objectId, int32_t propNumber, uint32_t value);
TextRange HostGetTextRange(uint32_t docId, uint32_t objectId, int32_t propNumber);
void HostSetTextRange(uint32_t docId, uint32_t objectId, int32_t propNumber, const TextRange *range);
char *HostGetString(uint32_t docId, uint32_t objectId, int32_t propNumber);
void HostSetString(uint32_t docId, uint32_t objectId, int32_t propNumber, const char *text);
MetricList HostGetMetrics(uint32_t docId, uint32_t objectId, int32_t propNumber);
void HostSetMetrics(uint32_t docId, uint32_t objectId, int32_t propNumber, const MetricList *list);
