// File handles and temporary files for non-Windows builds.
#ifndef _WIN32

#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/nativepath.h"

namespace {

// One slot per open handle; the handle is (slot + 1) * 4, a small value
// like a Windows kernel handle, so that it survives HandleToLong.
struct OpenFile {
  int fd;  // -1: free slot
  dev_t device;
  ino_t inode;
  DWORD access;
  DWORD shareMode;
};

OpenFile *openFiles;
int openFileSlots;

OpenFile *FileOf(HANDLE handle) {
  uintptr_t value = (uintptr_t)handle;
  if (value == 0 || value % 4 != 0 || value / 4 > (uintptr_t)openFileSlots) return nullptr;
  OpenFile *file = &openFiles[value / 4 - 1];
  return file->fd >= 0 ? file : nullptr;
}

HANDLE AddOpenFile(const OpenFile &entry) {
  int slot = 0;
  while (slot < openFileSlots && openFiles[slot].fd >= 0) slot++;
  if (slot == openFileSlots) {
    int grown = openFileSlots ? openFileSlots * 2 : 16;
    OpenFile *table = static_cast<OpenFile *>(realloc(openFiles, grown * sizeof(OpenFile)));
    if (!table) return nullptr;
    for (int i = openFileSlots; i < grown; i++) table[i].fd = -1;
    openFiles = table;
    openFileSlots = grown;
  }
  openFiles[slot] = entry;
  return (HANDLE)(uintptr_t)((slot + 1) * 4);
}

// Whether an open with this access and share mode may coexist with the
// handles already open on the file.
// Opens that claim neither reading nor writing take no part, as on Windows.
bool SharingAllows(const struct stat &info, DWORD access, DWORD shareMode) {
  const DWORD kData = GENERIC_READ | GENERIC_WRITE;
  if (!(access & kData)) return true;
  for (int i = 0; i < openFileSlots; i++) {
    const OpenFile &other = openFiles[i];
    if (other.fd < 0 || !(other.access & kData) || other.device != info.st_dev ||
        other.inode != info.st_ino)
      continue;
    if ((access & GENERIC_READ) && !(other.shareMode & FILE_SHARE_READ)) return false;
    if ((access & GENERIC_WRITE) && !(other.shareMode & FILE_SHARE_WRITE)) return false;
    if ((other.access & GENERIC_READ) && !(shareMode & FILE_SHARE_READ)) return false;
    if ((other.access & GENERIC_WRITE) && !(shareMode & FILE_SHARE_WRITE)) return false;
  }
  return true;
}

bool DeleteAllowed(const struct stat &info) {
  for (int i = 0; i < openFileSlots; i++) {
    const OpenFile &other = openFiles[i];
    if (other.fd >= 0 && other.device == info.st_dev && other.inode == info.st_ino &&
        !(other.shareMode & FILE_SHARE_DELETE))
      return false;
  }
  return true;
}

template <typename T>
T Fail(DWORD code, T result) {
  SetLastError(code);
  return result;
}

// The native form of a Windows-form name, as a new malloc'd string; it is
// never longer than the name, so nothing is cut.
char *NativeName(const char *utf8) {
  size_t size = strlen(utf8) + 1;
  char *native = static_cast<char *>(malloc(size));
  if (native) PlatformNativePath(utf8, native, (uint32_t)size);
  return native;
}

char *NativeNameOfWide(LPCWSTR name) {
  char *utf8 = CodePageFromWide(name, CP_UTF8);
  char *native = utf8 ? NativeName(utf8) : nullptr;
  free(utf8);
  return native;
}

// Names given to the ...A functions are in the ANSI code page.
char *NativeNameOfAnsi(LPCSTR name) {
  WCHAR *wide = CodePageToWide(name, CP_ACP);
  char *native = wide ? NativeNameOfWide(wide) : nullptr;
  free(wide);
  return native;
}

// The Windows form of a native name in the ANSI code page.
char *AnsiNameOfNative(const char *native) {
  size_t size = strlen(native) + 3;  // room for the drive
  char *windows = static_cast<char *>(malloc(size));
  if (windows) PlatformWindowsPath(native, windows, (uint32_t)size);
  WCHAR *wide = windows ? CodePageToWide(windows, CP_UTF8) : nullptr;
  char *ansi = wide ? CodePageFromWide(wide, CP_ACP) : nullptr;
  free(wide);
  free(windows);
  return ansi;
}

// Opens the file as the disposition says; *existed tells whether it was
// there before.
int OpenNative(const char *native, int accessFlags, DWORD disposition, bool *existed) {
  *existed = true;
  if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    int fd = open(native, accessFlags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || disposition == CREATE_NEW) {
      *existed = fd < 0;
      return fd;
    }
  }
  return open(native, accessFlags | O_CLOEXEC);
}

int AccessFlags(DWORD access) {
  if ((access & GENERIC_READ) && (access & GENERIC_WRITE)) return O_RDWR;
  return (access & GENERIC_WRITE) ? O_WRONLY : O_RDONLY;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD, HANDLE) {
  if (!name || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)))
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  char *native = NativeNameOfWide(name);
  if (!native) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  bool existed;
  int fd = OpenNative(native, AccessFlags(access), disposition, &existed);
  int openError = errno;
  free(native);
  if (fd < 0) return Fail(LastErrorFromErrno(openError), INVALID_HANDLE_VALUE);
  struct stat info;
  DWORD error = ERROR_SUCCESS;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) error = ERROR_ACCESS_DENIED;
  else if (!SharingAllows(info, access, shareMode)) error = ERROR_SHARING_VIOLATION;
  else if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) &&
           ftruncate(fd, 0) != 0)
    error = LastErrorFromErrno(errno);
  HANDLE handle = error ? nullptr : AddOpenFile({fd, info.st_dev, info.st_ino, access, shareMode});
  if (!handle) {
    close(fd);
    return Fail(error ? error : ERROR_NOT_ENOUGH_MEMORY, INVALID_HANDLE_VALUE);
  }
  bool reportExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED) {
  if (read) *read = 0;
  OpenFile *file = FileOf(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(file->access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD done = 0;
  while (done < count) {
    ssize_t n = ::read(file->fd, static_cast<char *>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(LastErrorFromErrno(errno), FALSE);
    if (n == 0) break;  // end of file: success with fewer bytes
    done += (DWORD)n;
    if (read) *read = done;
  }
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  OpenFile *file = FileOf(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!(file->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD done = 0;
  while (done < count) {
    ssize_t n = write(file->fd, static_cast<const char *>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? LastErrorFromErrno(errno) : ERROR_WRITE_FAULT, FALSE);
    done += (DWORD)n;
    if (written) *written = done;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  OpenFile *file = FileOf(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE, INVALID_SET_FILE_POINTER);
  if (method > FILE_END) return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  // Without a high part the distance is a signed 32-bit value.
  int64_t move = distanceHigh ? (int64_t)(((uint64_t)(uint32_t)*distanceHigh << 32) | (uint32_t)distance)
                              : (int64_t)distance;
  // The base is found without moving, so that a refused move changes nothing.
  struct stat info;
  off_t base = 0;
  if (method == FILE_CURRENT) base = lseek(file->fd, 0, SEEK_CUR);
  if (method == FILE_END) base = fstat(file->fd, &info) == 0 ? info.st_size : -1;
  if (base < 0) return Fail(LastErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
  if (move < 0 && -move > (int64_t)base) return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
  off_t position = lseek(file->fd, (off_t)(base + move), SEEK_SET);
  if (position < 0) return Fail(LastErrorFromErrno(errno), INVALID_SET_FILE_POINTER);
  if (distanceHigh) *distanceHigh = (LONG)((uint64_t)position >> 32);
  SetLastError(ERROR_SUCCESS);
  return (DWORD)position;
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  OpenFile *file = FileOf(handle);
  struct stat info;
  if (!file) return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  if (fstat(file->fd, &info) != 0) return Fail(LastErrorFromErrno(errno), INVALID_FILE_SIZE);
  if (sizeHigh) *sizeHigh = (DWORD)((uint64_t)info.st_size >> 32);
  SetLastError(ERROR_SUCCESS);
  return (DWORD)info.st_size;
}

BOOL CloseHandle(HANDLE handle) {
  OpenFile *file = FileOf(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  close(file->fd);
  file->fd = -1;
  return TRUE;
}

BOOL DeleteFileA(LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  char *native = NativeNameOfAnsi(name);
  if (!native) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  struct stat info;
  DWORD error = ERROR_SUCCESS;
  if (stat(native, &info) != 0) error = LastErrorFromErrno(errno);
  else if (S_ISDIR(info.st_mode)) error = ERROR_ACCESS_DENIED;
  else if (!DeleteAllowed(info)) error = ERROR_SHARING_VIOLATION;
  else if (unlink(native) != 0) error = LastErrorFromErrno(errno);
  free(native);
  return error ? Fail(error, FALSE) : TRUE;
}

// TMP, then TEMP, then TMPDIR, then /tmp; native names are shown in Windows
// form, and the answer ends in "\" as on Windows.
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const char *directory = getenv("TMP");
  if (!directory || !*directory) directory = getenv("TEMP");
  if (!directory || !*directory) directory = getenv("TMPDIR");
  if (!directory || !*directory) directory = "/tmp";
  char *windows = AnsiNameOfNative(directory);
  if (!windows) return Fail(ERROR_NOT_ENOUGH_MEMORY, 0u);
  size_t length = strlen(windows);
  bool addSeparator = length == 0 || windows[length - 1] != '\\';
  DWORD needed = (DWORD)(length + addSeparator);
  if (needed >= size || !buffer) {
    free(windows);
    return needed + 1;  // the size the buffer needs, terminator included
  }
  memcpy(buffer, windows, length);
  if (addSeparator) buffer[length] = '\\';
  buffer[needed] = 0;
  free(windows);
  SetLastError(ERROR_SUCCESS);
  return needed;
}

// Creates the file when unique is 0, trying numbers from a varying start
// until one is free, as Windows does.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name) {
  if (!path || !name) return Fail(ERROR_INVALID_PARAMETER, 0u);
  size_t length = strlen(path);
  if (length > MAX_PATH - 14) return Fail(ERROR_BUFFER_OVERFLOW, 0u);
  const char *separator = length && path[length - 1] != '\\' && path[length - 1] != '/' ? "\\" : "";
  char stem[8] = "";
  snprintf(stem, sizeof stem, "%.3s", prefix ? prefix : "");
  if (unique) {
    snprintf(name, MAX_PATH, "%s%s%s%X.TMP", path, separator, stem, unique & 0xFFFFu);
    return unique & 0xFFFFu;
  }
  UINT start = (UINT)((time(nullptr) ^ getpid()) & 0xFFFF);
  for (UINT attempt = 0; attempt < 0xFFFF; attempt++) {
    UINT number = (start + attempt) % 0xFFFF + 1;  // 1 to 0xFFFF; 0 is not a number
    snprintf(name, MAX_PATH, "%s%s%s%X.TMP", path, separator, stem, number);
    char *native = NativeNameOfAnsi(name);
    if (!native) return Fail(ERROR_NOT_ENOUGH_MEMORY, 0u);
    int fd = open(native, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int error = errno;
    free(native);
    if (fd >= 0) {
      close(fd);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (error != EEXIST) return Fail(LastErrorFromErrno(error), 0u);
  }
  return Fail(ERROR_FILE_EXISTS, 0u);
}

#endif
