// The main of the suites that run as Windows programs. A structured exception
// that nothing handles is reported as the Linux stand-in reports it, and the
// process ends with the exception's code, so that the death tests read the
// same on both targets; no error box and no debugger (Wine would start its
// own) get in the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/win32.h"

static LONG WINAPI ReportUnhandled(EXCEPTION_POINTERS *exception) {
  DWORD code = exception->ExceptionRecord->ExceptionCode;
  fprintf(stderr, "Unhandled exception 0x%08X: the process stops.\n", (unsigned)code);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

int main(int argc, char **argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(ReportUnhandled);
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
