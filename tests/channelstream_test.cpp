// ChannelStreamC over a real file: its IStream table, reads and writes,
// seeking, statistics, copying, and the handle's end with the last reference.
#include "util/channelstream.h"

#include <gtest/gtest.h>

#include <string>

#include "memorystream.h"
#include "tempdir.h"

namespace {

// Each test gets a new, empty file (CREATE_ALWAYS) in its own temporary directory, plus a stream
// made from the file handle. After that the stream owns the handle: TheLastReleaseClosesTheFile
// shows that releasing it closes the file.
class ChannelStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = dir.Windows("s.bin");
    // Each char is copied unchanged into one WCHAR, so the path is widened byte by byte rather
    // than decoded.
    std::basic_string<WCHAR> wide(name.begin(), name.end());
    file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    stream = ChannelStreamNew(file);
    ASSERT_NE(stream, nullptr);
  }
  void TearDown() override {
    // Tests that give up the fixture's reference themselves set stream to nullptr, so the fixture
    // never releases it twice.
    if (stream) stream->Release();
  }
  static LARGE_INTEGER Move(long long n) {
    LARGE_INTEGER move;
    move.QuadPart = n;
    return move;
  }
  // All bits are set, which is the largest count, so CopyTo runs until the source is used up.
  static ULARGE_INTEGER All() {
    ULARGE_INTEGER count;
    count.QuadPart = ~0ull;
    return count;
  }

  TempDirectory dir;
  HANDLE file = nullptr;
  IStream *stream = nullptr;
};

// Trace: writing "hello" leaves the position at 5. Seeking to 1 and reading 3 bytes gives "ell"
// and moves the position to 4. A read of 8 then finds only "o" and reports S_FALSE with n = 1.
// Seeking -2 from the end (5) lands on 3, while -9 from the start would be negative and fails.
TEST_F(ChannelStreamTest, ReadWriteSeek) {
  ULONG n = 0;
  EXPECT_EQ(stream->Write("hello", 5, &n), S_OK);
  EXPECT_EQ(n, 5u);
  ULARGE_INTEGER position;
  EXPECT_EQ(stream->Seek(Move(1), STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 1u);
  // The zeroed 8-byte buffer supplies the terminator STREQ needs after a 3-byte read.
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 3, &n), S_OK);
  EXPECT_STREQ(buffer, "ell");
  EXPECT_EQ(stream->Read(buffer, 8, &n), S_FALSE);  // fewer bytes than asked
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(stream->Seek(Move(-2), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 3u);
  position.QuadPart = 77;
  EXPECT_EQ(stream->Seek(Move(-9), STREAM_SEEK_SET, &position), E_FAIL);
  EXPECT_EQ(position.QuadPart, 77u);  // no meaningless position on failure
  STATSTG statistics;
  EXPECT_EQ(stream->Stat(&statistics, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(statistics.cbSize.QuadPart, 5u);
  EXPECT_EQ(statistics.type, 2u);
  EXPECT_EQ(statistics.pwcsName, nullptr);
  EXPECT_EQ(stream->Stat(nullptr, 0), E_POINTER);
}

TEST_F(ChannelStreamTest, UnsupportedMethods) {
  ULARGE_INTEGER zero;
  zero.QuadPart = 0;
  IStream *copy = stream;
  EXPECT_EQ(stream->SetSize(zero), E_NOTIMPL);
  EXPECT_EQ(stream->Commit(0), E_NOTIMPL);
  EXPECT_EQ(stream->Revert(), E_NOTIMPL);
  EXPECT_EQ(stream->LockRegion(zero, zero, 0), E_NOTIMPL);
  EXPECT_EQ(stream->UnlockRegion(zero, zero, 0), E_NOTIMPL);
  EXPECT_EQ(stream->Clone(&copy), E_NOTIMPL);
}

// Each successful query adds one reference: the fixture's 1 plus two queries gives 3, so AddRef
// returns 4. The IUnknown query adds one and gives it straight back. The loop below drops the
// three extras and leaves TearDown's reference.
TEST_F(ChannelStreamTest, QueryInterface) {
  IStream *first = nullptr, *second = nullptr;
  ASSERT_EQ(stream->QueryInterface(IID_IStream, reinterpret_cast<void **>(&first)), S_OK);
  ASSERT_EQ(stream->QueryInterface(IID_IStream, reinterpret_cast<void **>(&second)), S_OK);
  EXPECT_EQ(first, stream);
  EXPECT_EQ(second, stream);
  EXPECT_EQ(stream->AddRef(), 4u);  // one more per query
  void *unknown = nullptr;
  EXPECT_EQ(stream->QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_NE(unknown, static_cast<void *>(stream));  // the object, not the stream table
  static_cast<IUnknown *>(unknown)->Release();
  const IID other = {0x00000016, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_EQ(stream->QueryInterface(other, &unknown), E_NOINTERFACE);
  // A refused interface also clears the out pointer.
  EXPECT_EQ(unknown, nullptr);
  for (int i = 0; i < 3; i++) stream->Release();
}

// Releasing the only reference closes the handle, so the second CloseHandle fails with
// ERROR_INVALID_HANDLE.
TEST_F(ChannelStreamTest, TheLastReleaseClosesTheFile) {
  stream->Release();
  stream = nullptr;
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Reads the object's first pointer as its function table and calls entry 4, which is Write in the
// standard IStream order. The stream is passed explicitly as the first argument.
TEST_F(ChannelStreamTest, SlotsAreCalledAsPlainFunctions) {
  typedef HRESULT (*WriteFn)(IStream *, const void *, ULONG, ULONG *);
  WriteFn write = (*reinterpret_cast<WriteFn **>(stream))[4];
  ULONG n = 0;
  EXPECT_EQ(write(stream, "abc", 3, &n), S_OK);
  EXPECT_EQ(dir.SizeOf("s.bin"), 3);
}

// The final 'y' makes a truncated or shifted copy show up in the comparison. The Seek is needed
// because Write left the position at the end.
TEST_F(ChannelStreamTest, CopyTo) {
  std::string text(3000, 'x');
  text[2999] = 'y';
  stream->Write(text.data(), (ULONG)text.size(), nullptr);
  stream->Seek(Move(0), STREAM_SEEK_SET, nullptr);
  MemoryStream *target = new MemoryStream;
  ULARGE_INTEGER read, written;
  EXPECT_EQ(stream->CopyTo(target, All(), &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 3000u);
  EXPECT_EQ(written.QuadPart, 3000u);
  EXPECT_EQ(target->data, text);

  stream->Seek(Move(0), STREAM_SEEK_SET, nullptr);
  target->data.clear();
  target->position = 0;
  ULARGE_INTEGER count;
  count.QuadPart = 1500;
  // The count caps the copy at 1500 bytes, and a null written pointer is accepted.
  EXPECT_EQ(stream->CopyTo(target, count, &read, nullptr), S_OK);
  EXPECT_EQ(target->data.size(), 1500u);

  // The earlier copy left the position at 1500. read reports the 1024 bytes taken from the source
  // before the write that took nothing, and written stays 0.
  target->writeCap = 0;  // a destination that takes nothing
  EXPECT_EQ(stream->CopyTo(target, All(), &read, &written), E_FAIL);
  EXPECT_EQ(read.QuadPart, 1024u);
  EXPECT_EQ(written.QuadPart, 0u);
  EXPECT_EQ(stream->CopyTo(nullptr, All(), nullptr, nullptr), E_POINTER);
  target->Release();
}

// The target accepts at most 100 bytes per Write, so StreamCopy must keep writing the remainder;
// 2500 bytes need at least 25 writes.
TEST(StreamCopy, PartialWritesAreRepeated) {
  MemoryStream *source = new MemoryStream, *target = new MemoryStream;
  source->data = std::string(2500, 'a');
  target->writeCap = 100;
  ULARGE_INTEGER written;
  EXPECT_EQ(StreamCopy(source, target, ~0ull, nullptr, &written), S_OK);
  EXPECT_EQ(written.QuadPart, 2500u);
  EXPECT_EQ(target->data, source->data);
  source->Release();
  target->Release();
}

}  // namespace
