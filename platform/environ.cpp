// The environment setter for non-Windows builds.
#ifndef _WIN32

#include "platform/environ.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

int _putenv_s(const char *name, const char *value) {
  if (!name || !*name || strchr(name, '=') || !value) return EINVAL;
  // An empty value unsets the variable instead of storing it empty, which is how Windows behaves.
  int result = *value ? setenv(name, value, 1) : unsetenv(name);
  return result == 0 ? 0 : errno;
}

#endif
