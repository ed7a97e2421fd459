// Working directory for non-Windows builds.
#ifndef _WIN32

#include "platform/direct.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/nativepath.h"

namespace {

// The working directory in Windows form, as a new malloc'd string.
char *WorkingDirectory(void) {
  char native[PATH_MAX];
  if (!getcwd(native, sizeof native)) return nullptr;
  size_t size = strlen(native) + 3;  // room for the drive
  char *windows = static_cast<char *>(malloc(size));
  if (windows) PlatformWindowsPath(native, windows, (uint32_t)size);
  return windows;
}

// Hands out `count` elements of `source` in the caller's buffer, or in a new
// one when there is none.
template <typename T>
T *Deliver(const T *source, int count, T *buffer, int size) {
  if (!buffer) {
    buffer = static_cast<T *>(malloc(sizeof(T) * (size > count ? size : count)));
    if (!buffer) errno = ENOMEM;
  } else if (size < count) {
    buffer = nullptr;
    errno = ERANGE;
  }
  if (buffer) memcpy(buffer, source, sizeof(T) * count);
  return buffer;
}

}  // namespace

WCHAR *_wgetcwd(WCHAR *buffer, int size) {
  char *directory = WorkingDirectory();
  WCHAR *wide = directory ? CodePageToWide(directory, CP_UTF8) : nullptr;
  WCHAR *result = wide ? Deliver(wide, (int)std::char_traits<WCHAR>::length(wide) + 1, buffer, size)
                       : nullptr;
  free(wide);
  free(directory);
  return result;
}

// In the ANSI code page, as on Windows.
char *_getcwd(char *buffer, int size) {
  WCHAR *wide = _wgetcwd(nullptr, 0);
  char *ansi = wide ? CodePageFromWide(wide, CP_ACP) : nullptr;
  char *result = ansi ? Deliver(ansi, (int)strlen(ansi) + 1, buffer, size) : nullptr;
  free(ansi);
  free(wide);
  return result;
}

#endif
