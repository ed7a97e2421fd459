// The one header through which portable code reaches Win32.
// On Windows it is <windows.h>; elsewhere it is our stand-in, written with
// Windows semantics and Windows type sizes, covering only what the code uses.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "platform/types.h"
#include "platform/globalmem.h"
#include "platform/exception.h"
#endif
