// The C runtime's working-directory query (<direct.h>), non-Windows
// stand-in. The directory is given in Windows form ("/home/a" is "Z:\home\a"),
// by _getcwd in the ANSI code page.
#pragma once

#include "platform/types.h"

// With a null buffer a block of at least `size` bytes is allocated with
// malloc; a buffer that is too small gives null and errno ERANGE.
char *_getcwd(char *buffer, int size);
WCHAR *_wgetcwd(WCHAR *buffer, int size);
