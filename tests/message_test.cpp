/*
 * Tests the thread message queues of the Win32 layer. A thread has no queue until its first
 * PeekMessageA, so earlier posts fail. Messages come out in posting order, with WM_QUIT after all
 * others, and ranges filter which one is taken. DispatchMessageA calls a timer procedure carried
 * in lParam. OnNewThread gives each queue test a fresh thread, since a queue lasts only as long as
 * its thread.
 */
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>


namespace {

int timerCalls;
UINT_PTR timerId;
// Has the timer procedure's signature. It records how often it ran and the id it was given.
void CALLBACK OnTimer(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, WM_TIMER);
  timerCalls++;
  timerId = id;
}

// Each test runs on a thread of its own, so that it starts without a queue.
template <typename F>
void OnNewThread(F body) {
  // join makes the test wait, so the expectations inside run before the test ends.
  std::thread thread(body);
  thread.join();
}

TEST(Messages, PostingNeedsTheThreadsQueue) {
  OnNewThread([] {
    DWORD self = GetCurrentThreadId();
    EXPECT_FALSE(PostThreadMessageA(self, WM_USER, 0, 0));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));  // makes the queue
    EXPECT_TRUE(PostThreadMessageA(self, WM_USER, 0, 0));
  });
}

TEST(Messages, InPostingOrderAndQuitLast) {
  OnNewThread([] {
    DWORD self = GetCurrentThreadId();
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    // WM_QUIT is posted first yet comes out after both user messages.
    PostQuitMessage(7);
    PostThreadMessageA(self, WM_USER, 1, 10);
    PostThreadMessageA(self, WM_USER + 1, 2, 20);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER);  // still there
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 10);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 1);
    // GetMessageA returns FALSE for WM_QUIT, with the exit code 7 in wParam.
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  });
}

TEST(Messages, FiltersByRange) {
  OnNewThread([] {
    DWORD self = GetCurrentThreadId();
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    PostThreadMessageA(self, WM_USER, 0, 0);
    PostThreadMessageA(self, WM_TIMER, 0, 0);
    // The range WM_TIMER..WM_TIMER skips the WM_USER posted ahead of it.
    EXPECT_EQ(GetMessageA(&message, nullptr, WM_TIMER, WM_TIMER), TRUE);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);
  });
}

TEST(Messages, DispatchRunsTheTimerProcedure) {
  timerCalls = 0;
  // The fields are hwnd null, WM_TIMER, timer id 42 in wParam and the procedure in lParam.
  MSG message = {nullptr, WM_TIMER, 42, (LPARAM)&OnTimer, 0, {0, 0}};
  EXPECT_EQ(TranslateMessage(&message), FALSE);
  DispatchMessageA(&message);
  EXPECT_EQ(timerCalls, 1);
  EXPECT_EQ(timerId, 42u);
  message.message = WM_USER;  // no window to take it: nothing runs
  DispatchMessageA(&message);
  message.message = WM_TIMER;
  // With no procedure in lParam, dispatch runs nothing.
  message.lParam = 0;
  DispatchMessageA(&message);
  DispatchMessageA(nullptr);
  EXPECT_EQ(timerCalls, 1);
  // A null MSG makes GetMessageA return -1, its error value.
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST(Messages, AMessageFromAnotherThreadWakesTheWaitingOne) {
  // The id is published only after the receiver's queue exists, so the post below cannot fail for
  // lack of a queue.
  std::atomic<DWORD> waiter{0};
  std::thread receiver([&waiter] {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    waiter = GetCurrentThreadId();
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 5);
  });
  while (!waiter) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessageA(waiter, WM_USER + 5, 0, 0));
  receiver.join();
  // Once its thread has ended, the receiver's queue is gone and posts to it fail.
  EXPECT_FALSE(PostThreadMessageA(waiter, WM_USER, 0, 0));  // its queue ended with it
}

}  // namespace
