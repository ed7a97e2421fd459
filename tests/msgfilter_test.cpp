/*
 * Checks the client's default COM message filter and its message pump: the retry schedule for
 * rejected calls, the answers to incoming and pending calls, reference counting and
 * QueryInterface, installation with COM through RegisterDefaultMessageFilter, and
 * ClientPumpMessage on one posted message versus a quit. Tests that touch the shared ClientState
 * reset it to a fresh ClientConnection, because it carries the installed filter and returnFlag
 * from one call to the next.
 */
#include "runtime/msgfilter.h"

#include <gtest/gtest.h>

#include "runtime/client.h"
#include "testclient.h"

namespace {

// Each test gets its own filter holding one reference and releases it at the end.
IMessageFilter *NewFilter() { return new DefaultClientMessageFilterC; }

TEST(MessageFilter, RetryRejectedCall) {
  struct Case {
    DWORD rejectType, elapsed, result;
  } cases[] = {
      {SERVERCALL_REJECTED, 0, (DWORD)-1},      {SERVERCALL_REJECTED, 500, (DWORD)-1},
      {SERVERCALL_RETRYLATER, 0, 0},            {SERVERCALL_RETRYLATER, 200, 0},
      {SERVERCALL_RETRYLATER, 201, 50},         {SERVERCALL_RETRYLATER, 1000, 250},
      {SERVERCALL_RETRYLATER, 1199999, 299999}, {SERVERCALL_RETRYLATER, 1200000, (DWORD)-1},
      {SERVERCALL_RETRYLATER, 0xFFFFFFFF, (DWORD)-1},
  };
  IMessageFilter *filter = NewFilter();
  // A plain rejection cancels with (DWORD)-1 at any elapsed time. A retry-later up to 200 ms
  // retries at once with 0, and past that waits a quarter of the elapsed time, rounded down: 201
  // gives 50, 1000 gives 250, 1199999 gives 299999. From ClientRetryLimit on it cancels.
  for (const Case &c : cases)
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, c.elapsed, c.rejectType), c.result)
        << c.rejectType << " " << c.elapsed;
  // Pinning the limit at 1,200,000 ms ties the table's last boundary cases to the exported
  // constant.
  EXPECT_EQ(ClientRetryLimit, 1200000u);
  filter->Release();
}

TEST(MessageFilter, AcceptsEveryIncomingCall) {
  IMessageFilter *filter = NewFilter();
  // Any incoming call is reported handled, and a pending message asks COM to wait and do default
  // processing.
  EXPECT_EQ(filter->HandleInComingCall(0, nullptr, 0, nullptr), SERVERCALL_ISHANDLED);
  EXPECT_EQ(filter->MessagePending(nullptr, 100, 0), PENDINGMSG_WAITDEFPROCESS);
  filter->Release();
}

TEST(MessageFilter, Interfaces) {
  IMessageFilter *filter = NewFilter();
  void *found = nullptr;
  // QueryInterface hands back the object itself and adds a reference, so the count is 2 before the
  // AddRef below makes it 3.
  ASSERT_EQ(filter->QueryInterface(IID_IMessageFilter, &found), S_OK);
  EXPECT_EQ(found, filter);
  EXPECT_EQ(filter->AddRef(), 3u);
  // The two releases undo the AddRef and the query, leaving the count at 1.
  filter->Release();
  filter->Release();
  ASSERT_EQ(filter->QueryInterface(IID_IUnknown, &found), S_OK);
  // Drops the reference the IUnknown query added.
  static_cast<IUnknown *>(found)->Release();
  // Any other interface, whether COM's, the host's or the sink's, is refused with E_NOINTERFACE,
  // and the out pointer is set to null.
  for (const IID *iid : {&IID_IStream, &HostInterfaceIds[HostApi0], &IID_IFrameMakerNotifications0}) {
    EXPECT_EQ(filter->QueryInterface(*iid, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
  }
  filter->Release();
}

TEST(MessageFilter, RegisteringInstallsTheFilterWithCom) {
  // CoRegisterMessageFilter needs COM initialised on this thread.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ClientState = ClientConnection{};
  RegisterDefaultMessageFilter();
  ASSERT_NE(ClientState.messageFilter, nullptr);
  IMessageFilter *installed = nullptr;
  // Registering null takes the filter out of COM and returns the one installed before, which must
  // be the filter the runtime keeps in ClientState.messageFilter.
  EXPECT_EQ(CoRegisterMessageFilter(nullptr, &installed), S_OK);
  EXPECT_EQ(installed, ClientState.messageFilter);
  installed->Release();                    // COM's reference, handed back
  ClientState.messageFilter->Release();    // the runtime's own
  ClientState = ClientConnection{};
  CoUninitialize();
}

// Counts calls to CountTimer; DispatchMessage calls the procedure passed in a WM_TIMER message's
// lParam.
int timerCalls;
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { timerCalls++; }

TEST(MessagePump, DispatchesOneMessage) {
  ClientState = ClientConnection{};
  timerCalls = 0;
  MSG probe;
  PostQuitMessage(0);  // gives the thread its queue, and takes the quit back out
  ASSERT_EQ(GetMessageA(&probe, nullptr, 0, 0), 0);
  // A WM_TIMER whose lParam is CountTimer makes the dispatch observable through timerCalls.
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_TIMER, 1, (LPARAM)&CountTimer));
  int status = 7;
  // One pumped message returns 0, overwrites the 7 in status with 0, runs the timer procedure once
  // and leaves returnFlag clear.
  EXPECT_EQ(ClientPumpMessage(&status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(timerCalls, 1);
  EXPECT_EQ(ClientState.returnFlag, 0);
}

TEST(MessagePump, QuitSetsTheReturnFlagAndDispatchesNothing) {
  ClientState = ClientConnection{};
  timerCalls = 0;
  PostQuitMessage(3);
  // A quit message sets returnFlag to 1 and is not dispatched; a null status pointer is accepted.
  EXPECT_EQ(ClientPumpMessage(nullptr), 0);
  EXPECT_EQ(ClientState.returnFlag, 1);
  EXPECT_EQ(timerCalls, 0);
  ClientState = ClientConnection{};
}

}  // namespace
