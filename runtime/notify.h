// The notification sink: the one COM object through which the host calls the
// client. It implements the three notification interfaces and hands every
// call on to the plug-in's callbacks (runtime/callbacks.h), splitting the text
// of notification 75 into its pieces and answering resource requests itself.
//
// Created once at start-up with one reference, which start-up gives up after
// registering the sink: the object then lives on the host's references. Its
// destruction disconnects the runtime.
#pragma once

#include "platform/win32.h"
#include "runtime/hostiface.h"
#include "util/combase.h"

class FmApiInterfacesC : public ComUltraliteC,
                         public IFrameMakerCMSNotifications0,
                         public IFrameMakerNotifications0,
                         public IFrameMakerNotifications1 {
 public:
  // Every interface's first three slots end in the object's own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override;
  ULONG STDMETHODCALLTYPE AddRef(void) override;
  ULONG STDMETHODCALLTYPE Release(void) override;
};

class FrameMakerNotificationsC : public FmApiInterfacesC {
 public:
  // A new sink with one reference, made the current sink; null when memory
  // ran out.
  static FrameMakerNotificationsC *Create(void);

  IUnknown *Unknown(void) { return static_cast<ComUltraliteC *>(this); }
  IFrameMakerNotifications0 *Notifications0(void) { return this; }

  void *FindInterface(REFIID iid) override;

  HRESULT CMSCommand(int32_t a, void *b, int32_t c, void *d, CmsResult *result) override;
  HRESULT Initialize(int32_t initialization) override;
  HRESULT Quit(void) override;
  HRESULT Command(int32_t command) override;
  HRESULT Message(void *message, int32_t a, int32_t b) override;
  HRESULT DialogEvent(int32_t a, int32_t b, int32_t c) override;
  HRESULT Notify(int32_t notification, uint32_t objectId, const char *text, int32_t value) override;
  HRESULT GetResource(int32_t resourceType, const char *name, ResourceBlock *out) override;
  HRESULT HtmlDialogEventEx(int32_t a, void *b, void *c) override;

 protected:
  ~FrameMakerNotificationsC() override;
};

// The record of notification 75: `text` cut at every byte 30, each piece a
// new text (a null text is one empty piece). Null when memory ran out.
SplitNotification *SplitNotificationText(const char *text);
void SplitNotificationFree(SplitNotification *record);
