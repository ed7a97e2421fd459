// The one header through which portable code reaches Win32.
// On Windows it is <windows.h>; elsewhere it is our stand-in, written with
// Windows semantics and Windows type sizes, covering only what the code uses.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>
#include <direct.h>
#include <stdlib.h>
#else
#include "platform/types.h"
#include "platform/globalmem.h"
#include "platform/exception.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/codepage.h"
#include "platform/direct.h"
#include "platform/environ.h"
#include "platform/com.h"
#include "platform/module.h"
#include "platform/ole.h"
#include "platform/message.h"
#include "platform/resource.h"
#endif
