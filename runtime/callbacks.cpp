// The callbacks the plug-in may leave out: they do nothing, and the CMS
// result stays as the sink handed it over (zero).
#include "runtime/callbacks.h"

void ClientMessage(void *, int32_t, int32_t) {}

void ClientDialogEvent(int32_t, int32_t, int32_t) {}

void ClientHtmlDialogEvent(int32_t, void *, void *) {}

void ClientCmsCommand(int32_t, void *, int32_t, void *, CmsResult *) {}
