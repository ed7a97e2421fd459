// The stand-alone client's COM message filter and its one-message pump.
// The filter accepts every call from the host at once and decides how long an
// outgoing call keeps being retried while the host is busy.
#pragma once

#include "platform/win32.h"
#include "util/combase.h"

// Milliseconds after which a call to a busy host is given up: 20 minutes.
extern const DWORD ClientRetryLimit;

class DefaultClientMessageFilterC : public ImplementComC<IMessageFilter, ComUltraliteC> {
 public:
  void *FindInterface(REFIID iid) override;

  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD callType, HTASK caller, DWORD tickCount,
                                             INTERFACEINFO *interfaceInfo) override;
  // -1 (cancel) for an outright rejection and after the retry limit; else
  // the delay before the next try: a quarter of the time waited past 200 ms.
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK callee, DWORD elapsed, DWORD rejectType) override;
  DWORD STDMETHODCALLTYPE MessagePending(HTASK callee, DWORD tickCount, DWORD pendingType) override;
};

// Creates the filter, keeps it as the connection's filter and installs it.
void RegisterDefaultMessageFilter(void);
// Takes and dispatches one message; WM_QUIT sets the return flag instead.
// *status (when given) is set to 0. Always 0.
int ClientPumpMessage(int *status);
