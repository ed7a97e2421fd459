// Structured exceptions (kernel32's RaiseException), non-Windows stand-in.
// There is no handler chain: a raised exception is unhandled, so the process
// reports the code on standard error and aborts, as Windows would end it.
#pragma once

#include "platform/types.h"

#define EXCEPTION_NONCONTINUABLE 0x1u

[[noreturn]] void RaiseException(DWORD code, DWORD flags, DWORD argumentCount,
                                 const ULONG_PTR *arguments);
