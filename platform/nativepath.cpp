// Native paths: the identity on Windows, drive Z: as the root elsewhere.
#include "platform/nativepath.h"

#include <cstring>

// Copies at most size - 1 bytes of s to buffer and terminates it.
static uint32_t CopyBounded(const char *s, char *buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  uint32_t n = (uint32_t)strnlen(s ? s : "", size - 1);
  memcpy(buffer, s ? s : "", n);
  buffer[n] = '\0';
  return n;
}

#ifdef _WIN32

uint32_t PlatformNativePath(const char *path, char *buffer, uint32_t size) {
  return CopyBounded(path, buffer, size);
}

uint32_t PlatformWindowsPath(const char *path, char *buffer, uint32_t size) {
  return CopyBounded(path, buffer, size);
}

#else

// "Z:\" or "Z:/" in any case: the root of the file system.
static bool OnRootDrive(const char *path) {
  return (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

uint32_t PlatformNativePath(const char *path, char *buffer, uint32_t size) {
  const char *rest = path && OnRootDrive(path) ? path + 2 : path;
  uint32_t n = CopyBounded(rest, buffer, size);
  for (uint32_t i = 0; i < n; i++)
    if (buffer[i] == '\\') buffer[i] = '/';
  return n;
}

uint32_t PlatformWindowsPath(const char *path, char *buffer, uint32_t size) {
  bool absolute = path && path[0] == '/';
  uint32_t drive = absolute ? CopyBounded("Z:", buffer, size) : 0;
  uint32_t n = drive + CopyBounded(path, buffer + drive, size - drive);
  for (uint32_t i = drive; i < n; i++)
    if (buffer[i] == '/') buffer[i] = '\\';
  return n;
}

#endif
