// Thread message queues (user32's message loop), non-Windows stand-in.
// There are no windows: every message is a thread message. A thread gets its
// queue the first time it asks for a message, as on Windows; posting to a
// thread without one fails. DispatchMessageA calls the timer procedure that
// a WM_TIMER message carries in lParam and does nothing for other messages,
// which is how code gets run from inside a message loop.
#pragma once

#include "platform/types.h"

typedef void *HWND;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

#define CALLBACK

typedef void (CALLBACK *TIMERPROC)(HWND window, UINT message, UINT_PTR timerId, DWORD time);

#define WM_NULL 0x0000u
#define WM_QUIT 0x0012u
#define WM_TIMER 0x0113u
#define WM_USER 0x0400u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

DWORD GetCurrentThreadId(void);
DWORD GetTickCount(void);

// Waits for the next message in [filterMin, filterMax] (0, 0: any). 0 for
// WM_QUIT, non-zero otherwise.
BOOL GetMessageA(MSG *message, HWND window, UINT filterMin, UINT filterMax);
// Looks without waiting: non-zero when a message in range is there, which
// PM_REMOVE also takes. Gives the thread its queue, as on Windows.
BOOL PeekMessageA(MSG *message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG *message);
LRESULT DispatchMessageA(const MSG *message);
// WM_QUIT arrives once the messages posted before are taken.
void PostQuitMessage(int exitCode);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
