// The default message filter and the message pump.
#include "runtime/msgfilter.h"

#include "runtime/connection.h"

const DWORD ClientRetryLimit = 1200000;

namespace {

const DWORD kCancelCall = (DWORD)-1;
// Up to this many milliseconds of waiting, RetryRejectedCall asks for an immediate retry with a
// delay of 0; past it the delay grows with the time already waited.
const DWORD kRetryAtOnceUpTo = 200;  // milliseconds

}  // namespace

void *DefaultClientMessageFilterC::FindInterface(REFIID iid) {
  if (!IsEqualGUID(iid, IID_IMessageFilter)) return ComUltraliteC::FindInterface(iid);
  IMessageFilter *filter = this;
  filter->AddRef();
  return filter;
}

DWORD DefaultClientMessageFilterC::HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO *) {
  return SERVERCALL_ISHANDLED;
}

DWORD DefaultClientMessageFilterC::RetryRejectedCall(HTASK, DWORD elapsed, DWORD rejectType) {
  // SERVERCALL_REJECTED cancels at once, so only other reject types, such as a busy host, are
  // retried at all.
  if (rejectType == SERVERCALL_REJECTED) return kCancelCall;
  if (elapsed >= ClientRetryLimit) return kCancelCall;
  // The delay is a quarter of the wait so far: at 1000 ms elapsed the next try comes 250 ms later,
  // and at exactly 200 ms it comes at once.
  if (elapsed > kRetryAtOnceUpTo) return elapsed / 4;
  return 0;
}

DWORD DefaultClientMessageFilterC::MessagePending(HTASK, DWORD, DWORD) {
  // PENDINGMSG_WAITDEFPROCESS leaves messages that arrive during an outgoing call to COM's default
  // handling.
  return PENDINGMSG_WAITDEFPROCESS;
}

void RegisterDefaultMessageFilter(void) {
  DefaultClientMessageFilterC *filter = new DefaultClientMessageFilterC;
  if (!filter) return;
  ClientState.messageFilter = filter;
  // The second argument is null, so any filter installed before this one is not handed back here.
  CoRegisterMessageFilter(filter, nullptr);
}

int ClientPumpMessage(int *status) {
  if (status) *status = 0;
  MSG message;
  BOOL result = GetMessageA(&message, nullptr, 0, 0);
  if (result == 0 || result == -1) {  // WM_QUIT, or no queue to wait on
    ClientSetReturnFlag();
    return 0;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return 0;
}
