// Windows-form paths in the platform's own form. The library builds paths the
// Windows way (drive, backslashes); on other systems drive Z: is the root, as
// under Wine, and backslashes are slashes. On Windows this is a plain copy.
#pragma once

#include <cstdint>

// Writes the native form of path into buffer (whole size, terminator
// included; longer results are cut) and returns its length. A null path is
// the empty path.
uint32_t PlatformNativePath(const char *path, char *buffer, uint32_t size);

// The reverse: the Windows form of a native path ("/tmp/a" is "Z:\tmp\a"),
// with the same buffer rules. On Windows this is a plain copy.
uint32_t PlatformWindowsPath(const char *path, char *buffer, uint32_t size);
