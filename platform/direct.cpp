// Working directory for non-Windows builds.
#ifndef _WIN32

#include "platform/direct.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

char *_getcwd(char *buffer, int size) {
  char *directory = WorkingDirectory();
  if (!directory) return nullptr;
  char *result = Deliver(directory, (int)strlen(directory) + 1, buffer, size);
  free(directory);
  return result;
}

WCHAR *_wgetcwd(WCHAR *buffer, int size) {
  char *directory = WorkingDirectory();
  if (!directory) return nullptr;
  int units = MultiByteToWideChar(CP_UTF8, 0, directory, -1, nullptr, 0);
  WCHAR *wide = units > 0 ? static_cast<WCHAR *>(malloc(sizeof(WCHAR) * units)) : nullptr;
  WCHAR *result = nullptr;
  if (wide && MultiByteToWideChar(CP_UTF8, 0, directory, -1, wide, units) == units)
    result = Deliver(wide, units, buffer, size);
  free(wide);
  free(directory);
  return result;
}

#endif
