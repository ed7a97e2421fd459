// The offline host driving the plug-in: the sink the plug-in registered is
// kept with one reference, and the host calls the plug-in through it
// (initialization, commands, notifications, inter-client messages, quit)
// until it lets it go.
#include "host/face.h"
#include "host/faceobject.h"

HRESULT FmSinkKeep(FmHost *h, IUnknown *sink) {
  void *notifications = nullptr;
  if (FAILED(sink->QueryInterface(IID_IFrameMakerNotifications0, &notifications)))
    return E_NOINTERFACE;
  FmSinkDrop(h);
  sink->AddRef();
  h->sink = sink;
  h->notifications = static_cast<IFrameMakerNotifications0 *>(notifications);
  return S_OK;
}

void FmSinkDrop(FmHost *h) {
  if (h->notifications) h->notifications->Release();
  if (h->sink) h->sink->Release();
  h->notifications = nullptr;
  h->sink = nullptr;
}

bool FmHostHasSink(FmHost *h) { return h->notifications != nullptr; }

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
// The host stays alive through it, as the plug-in releases the interfaces it
// holds while its sink is destroyed.
void FmHostReleaseSink(FmHost *h) {
  if (!h->sink) return;
  FmHostAddRef(h);
  FmHostQuit(h);
  FmSinkDrop(h);
  FmHostRelease(h);
}
