// The Win32 file stand-in: dispositions, share modes, positions, deletion and
// temporary names, checked on real files.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tempdir.h"

namespace {

// Widens each char to one WCHAR by value, with no decoding, which is enough for the ASCII names
// used here.
std::basic_string<WCHAR> Wide(const std::string &s) { return {s.begin(), s.end()}; }

// Passes no security attributes and no template, so a test varies only access, share mode and
// disposition.
HANDLE Open(const std::string &name, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(Wide(name).c_str(), access, share, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

const DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// ASSERT inside a void helper returns only from this helper on failure; the calling test goes on.
void WriteText(HANDLE file, const char *text) {
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, text, (DWORD)strlen(text), &written, nullptr));
  ASSERT_EQ(written, strlen(text));
}

// One file goes through all four dispositions: OPEN_EXISTING fails before it exists, OPEN_ALWAYS
// creates it and then reopens it keeping its 5 bytes, CREATE_NEW is refused, and CREATE_ALWAYS
// truncates it to 0.
TEST(Files, Dispositions) {
  TempDirectory dir;
  std::string name = dir.Windows("a.txt");
  EXPECT_EQ(Open(name, GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  HANDLE file = Open(name, kReadWrite, kShareAll, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The last error is checked even after success, because OPEN_ALWAYS and CREATE_ALWAYS report
  // through it whether the file already existed.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  WriteText(file, "hello");
  EXPECT_TRUE(CloseHandle(file));

  file = Open(name, kReadWrite, kShareAll, OPEN_ALWAYS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(file, nullptr), 5u);  // kept
  CloseHandle(file);

  EXPECT_EQ(Open(name, kReadWrite, kShareAll, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  file = Open(name, kReadWrite, kShareAll, CREATE_ALWAYS);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);  // truncated
  CloseHandle(file);
}

TEST(Files, PosixNamesPassThrough) {
  TempDirectory dir;
  // A host-form path with share mode 0 is opened as given, not converted from the Windows form.
  HANDLE file = Open(dir.Native("p.txt"), GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(dir.Exists("p.txt"));
}

TEST(Files, BadArguments) {
  TempDirectory dir;
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // 9 is not a disposition value, so the call fails before touching the file system.
  EXPECT_EQ(Open(dir.Windows("x"), GENERIC_READ, 0, 9), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Open(dir.Windows(), GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);  // a directory is not a file
  EXPECT_FALSE(CloseHandle(nullptr));
  // A handle value that CreateFileW never returned is refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(CloseHandle((HANDLE)(uintptr_t)4000));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // The count starts at 7 so the check shows that a failed ReadFile still writes 0 to it.
  DWORD read = 7;
  char byte;
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(SetFilePointer(nullptr, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
}

// One pair of opens on the same file: the first handle's access and share mode, the second's, and
// whether the second must succeed.
struct ShareCase {
  DWORD firstAccess, firstShare, secondAccess, secondShare;
  bool allowed;
};

// The second open succeeds only when each handle's access is allowed by the other's share mode. In
// the third case the first reads and shares all, and the second writes and shares reading, so both
// are allowed. In the fourth the second shares only writing, which refuses the first handle's
// read.
TEST(Files, ShareModes) {
  const ShareCase cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kShareAll, false},
      {GENERIC_READ, kShareAll, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_READ, kShareAll, GENERIC_WRITE, FILE_SHARE_WRITE, false},  // the reader refused
      {GENERIC_READ, kShareAll, GENERIC_WRITE, kShareAll, true},
      {kReadWrite, 0, GENERIC_READ, kShareAll, false},
      {kReadWrite, kShareAll, kReadWrite, kShareAll, true},
      {0, 0, kReadWrite, 0, true},  // no data access claimed: no part in sharing
      {kReadWrite, 0, 0, 0, true},
  };
  TempDirectory dir;
  std::string name = dir.Windows("shared.txt");
  // Every case reuses one file; both handles are closed at the end of each pass, so no case sees
  // an earlier case's handles.
  for (const ShareCase &c : cases) {
    HANDLE first = Open(name, c.firstAccess, c.firstShare, OPEN_ALWAYS);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open(name, c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.allowed)
        << std::hex << c.firstAccess << " " << c.firstShare << " / " << c.secondAccess << " "
        << c.secondShare;
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    else EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(first);
  }
}

// A CREATE_ALWAYS refused by sharing must fail before truncating, so the 4 bytes written through
// the first handle remain.
TEST(Files, ATruncationRefusedBySharingLeavesTheFile) {
  TempDirectory dir;
  std::string name = dir.Windows("keep.txt");
  HANDLE first = Open(name, kReadWrite, FILE_SHARE_READ, CREATE_NEW);
  WriteText(first, "data");
  EXPECT_EQ(Open(name, kReadWrite, kShareAll, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(dir.SizeOf("keep.txt"), 4);
  CloseHandle(first);
}

TEST(Files, ReadWriteAndPositions) {
  TempDirectory dir;
  HANDLE file = Open(dir.Windows("rw.txt"), kReadWrite, kShareAll, CREATE_ALWAYS);
  WriteText(file, "0123456789");
  // A move of 0 from FILE_CURRENT only reads the position, which is 10 after ten bytes; -4 from
  // the end of 10 bytes then gives 6.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  DWORD read = 0;
  // Asking for 16 bytes at 6 of 10 still succeeds with 4 read; a read at the end succeeds with 0.
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));  // short at the end
  EXPECT_EQ(read, 4u);
  EXPECT_STREQ(buffer, "6789");
  EXPECT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
  EXPECT_EQ(read, 0u);

  // A move to a negative position fails with ERROR_NEGATIVE_SEEK and leaves the position where it
  // was.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);  // unchanged
  // 3 is not a move method.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, 3), INVALID_SET_FILE_POINTER);

  // High part 1 and low part 2 ask for position 2^32 + 2; the call returns the low part and keeps
  // 1 in high, and because only the position moved, the file's size stays 10 with a high part of
  // 0.
  LONG high = 1;  // 4 GiB + 2: positions past 32 bits use the high part
  EXPECT_EQ(SetFilePointer(file, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 1);
  DWORD sizeHigh = 9;
  EXPECT_EQ(GetFileSize(file, &sizeHigh), 10u);
  EXPECT_EQ(sizeHigh, 0u);
  CloseHandle(file);
}

// A read-only handle refuses writes and a write-only handle refuses reads, both with
// ERROR_ACCESS_DENIED, and the byte count is zeroed.
TEST(Files, AccessIsChecked) {
  TempDirectory dir;
  HANDLE file = Open(dir.Windows("ro.txt"), GENERIC_READ, kShareAll, OPEN_ALWAYS);
  DWORD written = 5;
  EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(written, 0u);
  CloseHandle(file);
  file = Open(dir.Windows("ro.txt"), GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  char byte;
  DWORD read;
  EXPECT_FALSE(ReadFile(file, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(file);
}

TEST(Files, WriteFailureIsReported) {
  // /dev/full fails every write for lack of space, which must surface as ERROR_DISK_FULL with
  // nothing counted as written.
  HANDLE full = Open("/dev/full", GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  ASSERT_NE(full, INVALID_HANDLE_VALUE);
  DWORD written = 9;
  EXPECT_FALSE(WriteFile(full, "abc", 3, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(written, 0u);
  CloseHandle(full);
}

// A handle cut to a 32-bit long and widened back must still name the same open file.
TEST(Files, HandlesSurviveTheirLowThirtyTwoBits) {
  TempDirectory dir;
  HANDLE file = Open(dir.Windows("h.txt"), kReadWrite, kShareAll, CREATE_ALWAYS);
  HANDLE back = LongToHandle(HandleToLong(file));
  EXPECT_EQ(back, file);
  EXPECT_TRUE(CloseHandle(back));
}

// Deletion fails while a handle without FILE_SHARE_DELETE is open, succeeds while one that shares
// deletion is open, and removes the name once that handle closes.
TEST(Files, Delete) {
  TempDirectory dir;
  std::string name = dir.Windows("d.txt");
  HANDLE file = Open(name, kReadWrite, kShareAll, CREATE_ALWAYS);
  EXPECT_FALSE(DeleteFileA(name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(file);
  file = Open(name, GENERIC_READ, kShareAll | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(DeleteFileA(name.c_str()));
  CloseHandle(file);
  EXPECT_FALSE(dir.Exists("d.txt"));
  EXPECT_FALSE(DeleteFileA(name.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA(dir.Windows().c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA(nullptr));
}

// The file is created under its UTF-8 native name, and the ANSI call names it with one
// Windows-1252 byte, so a successful delete shows the conversion between them.
TEST(Files, AnsiNamesAreWindows1252) {
  TempDirectory dir;
  FILE *file = fopen(dir.Native("caf\xC3\xA9.txt").c_str(), "w");
  fclose(file);
  EXPECT_TRUE(DeleteFileA(dir.Windows("caf\xE9.txt").c_str()));
  EXPECT_FALSE(dir.Exists("caf\xC3\xA9.txt"));
}

// On success the length of the Windows-form path without the terminator comes back, including the
// trailing backslash; when the buffer is too small the size needed, terminator included, comes
// back instead.
TEST(Files, TempPathIsTmpInWindowsForm) {
  TempDirectory dir;
  char buffer[MAX_PATH];
  std::string expected = dir.Windows() + "\\";
  EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), expected.size());
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(GetTempPathA(4, buffer), expected.size() + 1);  // the size needed
}

TEST(Files, TempFileNames) {
  TempDirectory dir;
  char name[MAX_PATH];
  std::string directory = dir.Windows();
  // With number 0 the call picks a number and creates the file; only the first three prefix
  // characters are used, so FMTX becomes FMT.
  UINT unique = GetTempFileNameA(directory.c_str(), "FMTX", 0, name);
  ASSERT_NE(unique, 0u);
  char expected[MAX_PATH];
  snprintf(expected, sizeof expected, "%s\\FMT%X.TMP", directory.c_str(), unique);
  EXPECT_STREQ(name, expected);
  EXPECT_EQ(dir.Count(), 1);  // created
  // A directory given with its trailing backslash must not get a second one, and the new number
  // differs from the first.
  UINT second = GetTempFileNameA((directory + "\\").c_str(), "FMT", 0, name);
  EXPECT_NE(second, unique);
  EXPECT_EQ(dir.Count(), 2);

  // A given number keeps only its low 16 bits, 0x1ABCD giving ABCD, and no file is created.
  EXPECT_EQ(GetTempFileNameA(directory.c_str(), "ab", 0x1ABCD, name), 0xABCDu);
  EXPECT_EQ(std::string(name), directory + "\\abABCD.TMP");
  EXPECT_EQ(dir.Count(), 2);  // a given number creates nothing

  // A directory this long leaves no room for the generated name within MAX_PATH, which is reported
  // as ERROR_BUFFER_OVERFLOW.
  std::string longPath(MAX_PATH - 13, 'a');
  EXPECT_EQ(GetTempFileNameA(longPath.c_str(), "FMT", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(GetTempFileNameA((directory + "\\missing").c_str(), "FMT", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, ErrorModeIsKept) {
  // SetErrorMode returns the previous mode, so restoring it must return the one just set, and the
  // process mode ends as it was found.
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(SetErrorMode(previous), SEM_FAILCRITICALERRORS);
}

}  // namespace
