// The plug-in's callbacks, through which the notification sink hands on what
// the host delivers. ClientInitialize, ClientCommand and ClientNotify are the
// plug-in's own; the runtime defines the others as empty functions.
#pragma once

#include <cstdint>

#include "runtime/records.h"

void ClientInitialize(int32_t initialization);
int32_t ClientCommand(int32_t command);
// For NoteSplitText, `text` points at a SplitNotification instead of a text.
void ClientNotify(int32_t notification, uint32_t objectId, const char *text, int32_t value);

void ClientMessage(void *message, int32_t a, int32_t b);
void ClientDialogEvent(int32_t a, int32_t b, int32_t c);
void ClientHtmlDialogEvent(int32_t a, void *b, void *c);
void ClientCmsCommand(int32_t a, void *b, int32_t c, void *d, CmsResult *result);
