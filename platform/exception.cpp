// Structured exceptions for non-Windows builds.
#ifndef _WIN32

#include "platform/exception.h"

#include <cstdio>
#include <cstdlib>

// The flags and arguments are ignored. Only the code is printed, as eight hex digits, before
// abort.
void RaiseException(DWORD code, DWORD, DWORD, const ULONG_PTR *) {
  fprintf(stderr, "Unhandled exception 0x%08X: the process stops.\n", (unsigned)code);
  fflush(stderr);
  abort();
}

#endif
