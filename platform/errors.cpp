// Last-error value and error mode for non-Windows builds.
#ifndef _WIN32

#include "platform/errors.h"

#include <cerrno>

// Each thread keeps its own last-error value, as on Windows, while the error mode is a single
// value for the whole process.
static thread_local DWORD lastError;
static UINT errorMode;

DWORD GetLastError(void) { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

UINT SetErrorMode(UINT mode) {
  UINT previous = errorMode;
  errorMode = mode;
  return previous;
}

// Values with no closer match, unknown ones included, become ERROR_ACCESS_DENIED. ENOSPC and EFBIG
// both report a full disk.
DWORD LastErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
  }
}

#endif
