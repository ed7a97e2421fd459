// Channels on real files in a private temporary directory: modes, buffered
// reads and writes, swapping, positions, copying, failures, temporary files,
// aliases and network names.
#include "util/channel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "icu_setup.h"
#include "memorystream.h"
#include "tempdir.h"
#include "util/encoding.h"
#include "util/memory.h"

namespace {

// Open turns a Windows-form name inside the temporary directory into a Path, opens it and frees
// the Path at once, so the channel must not depend on it afterwards; Put and Get move raw bytes
// through the native name, bypassing channels.
class ChannelTest : public ::testing::Test {
 protected:
  Channel *Open(const std::string &name, const char *mode) {
    Path *path = PathFromPlatformString(dir.Windows(name).c_str());
    Channel *channel = ChannelOpen(path, mode);
    PathFree(path);
    return channel;
  }
  void Put(const std::string &name, const std::string &bytes) {
    std::ofstream(dir.Native(name), std::ios::binary) << bytes;
  }
  std::string Get(const std::string &name) {
    std::ifstream in(dir.Native(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TempDirectory dir;
};

// An unknown or empty mode fails, and "r" on a missing file neither opens nor creates it, while
// "r+" creates the file here.
TEST_F(ChannelTest, Modes) {
  EXPECT_EQ(Open("a.txt", "x"), nullptr);
  EXPECT_EQ(Open("a.txt", ""), nullptr);
  EXPECT_EQ(Open("missing.txt", "r"), nullptr);
  EXPECT_FALSE(dir.Exists("missing.txt"));
  Channel *channel = Open("created.txt", "r+");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->access, ChannelReadable | ChannelWritable);
  EXPECT_EQ(ChannelClose(channel), 0);
  EXPECT_TRUE(dir.Exists("created.txt"));

  Put("t.txt", "old contents");
  // "w" truncates the existing file and gives a write-only channel, on which reads return 0
  // elements.
  channel = Open("t.txt", "w");
  EXPECT_EQ(channel->access, ChannelWritable);
  char byte;
  EXPECT_EQ(ChannelRead(&byte, 1, 1, channel), 0u);  // not readable
  ChannelClose(channel);
  EXPECT_EQ(Get("t.txt"), "");

  channel = Open("t.txt", "r");
  EXPECT_EQ(channel->access, ChannelReadable);
  EXPECT_EQ(ChannelWrite("x", 1, 1, channel), 0u);  // not writable
  ChannelClose(channel);

  // A null mode, a Path whose tag is not PathTag and a null Path all give null; the tag is put
  // back before PathFree.
  Path *path = PathFromPlatformString(dir.Windows("t.txt").c_str());
  EXPECT_EQ(ChannelOpen(path, nullptr), nullptr);
  path->tag = 0;
  EXPECT_EQ(ChannelOpen(path, "r"), nullptr);
  path->tag = PathTag;
  PathFree(path);
  EXPECT_EQ(ChannelOpen(nullptr, "r"), nullptr);
}

// "a" starts at the end, position 3 for "abc", and the channel can also read: after seeking to 0
// the appended byte follows the old three.
TEST_F(ChannelTest, AppendStartsAtTheEnd) {
  Put("a.txt", "abc");
  Channel *channel = Open("a.txt", "a");
  EXPECT_EQ(ChannelTell(channel), 3);
  EXPECT_EQ(ChannelWriteBytes("d", 1, channel), 1u);
  EXPECT_EQ(ChannelSeek(channel, 0, 0), 0);
  char text[5] = {};
  EXPECT_EQ(ChannelReadBytes(text, 4, channel), 4u);
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(ChannelClose(channel), 0);
}

// Five bytes read as 2-byte elements give 2 whole elements, the odd byte not counted, and set the
// error flag, which a seek clears.
TEST_F(ChannelTest, ShortReadsCountWholeElements) {
  Put("five.bin", "12345");
  Channel *channel = Open("five.bin", "r");
  uint16_t values[3];
  EXPECT_EQ(ChannelRead(values, 2, 3, channel), 2u);
  EXPECT_EQ(ChannelHasError(channel), 1);
  EXPECT_EQ(ChannelSeek(channel, 0, 0), 0);
  EXPECT_EQ(ChannelHasError(channel), 0);
  ChannelClose(channel);
}

// Tell counts the 100 buffered bytes while the file on disk is still empty; ChannelSize writes
// them out first, so both sizes then read 100.
TEST_F(ChannelTest, TellCountsPendingBytes) {
  Channel *channel = Open("w.bin", "w+");
  std::string hundred(100, 'h');
  EXPECT_EQ(ChannelWriteBytes(hundred.data(), 100, channel), 100u);
  EXPECT_EQ(ChannelTell(channel), 100);
  EXPECT_EQ(dir.SizeOf("w.bin"), 0);  // still buffered
  EXPECT_EQ(ChannelSize(channel), 100u);
  EXPECT_EQ(dir.SizeOf("w.bin"), 100);
  ChannelClose(channel);
}

// Peek does not advance. After reading two bytes the position is 2; a relative seek of -1 lands at
// 1 inside the read-ahead, so the buffer's 6 bytes stay.
TEST_F(ChannelTest, PeekAndSeekWithinTheBuffer) {
  Put("p.txt", "abcdef");
  Channel *channel = Open("p.txt", "r");
  EXPECT_EQ(ChannelPeek(channel), 'a');
  EXPECT_EQ(ChannelPeek(channel), 'a');
  char c = 0;
  EXPECT_EQ(ChannelReadBytes(&c, 1, channel), 1u);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(ChannelReadBytes(&c, 1, channel), 1u);
  EXPECT_EQ(ChannelSeek(channel, -1, 1), 0);
  EXPECT_EQ(channel->fill, 6);  // the read-ahead stayed
  EXPECT_EQ(ChannelTell(channel), 1);
  EXPECT_EQ(ChannelReadBytes(&c, 1, channel), 1u);
  EXPECT_EQ(c, 'b');
  // From position 2, +10 gives 12, past the 6-byte file; -2 from the end gives 4, where 'e'
  // stands, and at the end Peek gives -1.
  EXPECT_EQ(ChannelSeek(channel, 10, 1), 0);  // beyond the buffer: the file moves
  EXPECT_EQ(ChannelTell(channel), 12);
  EXPECT_EQ(ChannelSeek(channel, -2, 2), 0);
  EXPECT_EQ(ChannelPeek(channel), 'e');
  EXPECT_EQ(ChannelSeek(channel, 0, 2), 0);
  EXPECT_EQ(ChannelPeek(channel), -1);
  // Origin 3 is not one of 0, 1 and 2, and a move before the file's start fails.
  EXPECT_EQ(ChannelSeek(channel, 0, 3), -1);
  EXPECT_EQ(ChannelSeek(channel, -100, 0), -1);  // a failed move is reported
  ChannelClose(channel);
}

// In swapped order values are written big end first: 0x1234 becomes bytes 12 34, and reading in
// swapped order restores both values, while native order reads the same bytes as 0x3412.
TEST_F(ChannelTest, SwappedValues) {
  Channel *channel = Open("s.bin", "w+");
  ChannelSetSwappedOrder(channel);
  uint16_t value = 0x1234;
  uint32_t wide = 0x11223344;
  EXPECT_EQ(ChannelWriteShorts(&value, 1, channel), 1u);
  EXPECT_EQ(ChannelWriteLongs(&wide, 1, channel), 1u);
  EXPECT_EQ(value, 0x1234);  // the source is not changed
  ChannelFlush(channel);
  EXPECT_EQ(Get("s.bin"), std::string("\x12\x34\x11\x22\x33\x44", 6));
  ChannelSeek(channel, 0, 0);
  uint16_t back = 0;
  uint32_t wideBack = 0;
  EXPECT_EQ(ChannelReadShorts(&back, 1, channel), 1u);
  EXPECT_EQ(ChannelReadLongs(&wideBack, 1, channel), 1u);
  EXPECT_EQ(back, 0x1234);
  EXPECT_EQ(wideBack, 0x11223344u);

  ChannelSetNativeOrder(channel);
  ChannelSeek(channel, 0, 0);
  EXPECT_EQ(ChannelReadShorts(&back, 1, channel), 1u);
  EXPECT_EQ(back, 0x3412);
  ChannelClose(channel);
}

// 1500 shorts, 3000 bytes, go out swapped; values[1] is 258, 0x0102, so byte 2 of the file must be
// 0x01.
TEST_F(ChannelTest, SwappedWritesInChunks) {
  Channel *channel = Open("many.bin", "w+");
  ChannelSetSwappedOrder(channel);
  std::vector<uint16_t> values(1500);
  for (size_t i = 0; i < values.size(); i++) values[i] = (uint16_t)(i * 257 + 1);
  EXPECT_EQ(ChannelWriteShorts(values.data(), 1500, channel), 1500u);
  ChannelSeek(channel, 0, 0);
  std::vector<uint16_t> back(1500);
  EXPECT_EQ(ChannelReadShorts(back.data(), 1500, channel), 1500u);
  EXPECT_EQ(back, values);
  std::string bytes = Get("many.bin");
  EXPECT_EQ((uint8_t)bytes[2], values[1] >> 8);  // big end first
  ChannelClose(channel);
}

// Writes of 10, 2000 and 990 bytes mix buffered and direct transfers; reads of 7 and 1600 bytes
// leave the position at 1607 and the bytes in order.
TEST_F(ChannelTest, LargeTransfersBypassTheBuffer) {
  std::string text;
  for (int i = 0; i < 3000; i++) text += (char)('a' + i % 26);
  Channel *channel = Open("big.txt", "w+");
  EXPECT_EQ(ChannelWriteBytes(text.data(), 10, channel), 10u);
  EXPECT_EQ(ChannelWriteBytes(text.data() + 10, 2000, channel), 2000u);
  EXPECT_EQ(ChannelWriteBytes(text.data() + 2010, 990, channel), 990u);
  EXPECT_EQ(ChannelSize(channel), 3000u);
  EXPECT_EQ(Get("big.txt"), text);
  ChannelSeek(channel, 0, 0);
  std::string back(3000, 0);
  EXPECT_EQ(ChannelReadBytes(&back[0], 7, channel), 7u);
  EXPECT_EQ(ChannelReadBytes(&back[7], 1600, channel), 1600u);
  EXPECT_EQ(ChannelTell(channel), 1607);
  EXPECT_EQ(ChannelReadBytes(&back[1607], 1393, channel), 1393u);
  EXPECT_EQ(back, text);
  EXPECT_EQ(ChannelHasError(channel), 0);
  ChannelClose(channel);
}

// A write after a read lands where the reader stands, not after the bytes
// the buffer had read ahead.
TEST_F(ChannelTest, WriteAfterReadLandsAtTheReadPosition) {
  Put("rw.txt", "abcdef");
  Channel *channel = Open("rw.txt", "r+");
  char c;
  ChannelReadBytes(&c, 1, channel);
  // After reading 'a' the reader stands at 1, so X overwrites 'b' and the position becomes 2.
  EXPECT_EQ(ChannelWriteBytes("X", 1, channel), 1u);
  EXPECT_EQ(ChannelTell(channel), 2);
  ChannelReadBytes(&c, 1, channel);  // reading writes out first
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(ChannelFlush(channel), 0);
  EXPECT_EQ(ChannelTell(channel), 3);  // a flush keeps the position while reading
  ChannelClose(channel);
  EXPECT_EQ(Get("rw.txt"), "aXcdef");
}

// Five bytes are read, so the copy starts at position 5 with the rest of the read-ahead; the
// destination's pending "<" goes out before the copied bytes.
TEST_F(ChannelTest, Copy) {
  std::string text;
  for (int i = 0; i < 300; i++) text += "0123456789";
  Put("from.txt", text);
  Channel *from = Open("from.txt", "r"), *to = Open("to.txt", "w");
  char head[5];
  ChannelReadBytes(head, 5, from);  // the rest of the read-ahead goes first
  ChannelWriteBytes("<", 1, to);
  EXPECT_EQ(ChannelCopy(from, to), 0);
  EXPECT_EQ(ChannelClose(to), 0);
  EXPECT_EQ(Get("to.txt"), "<" + text.substr(5));
  // A copy returns 1 when the destination cannot be written or the source cannot be read.
  EXPECT_EQ(ChannelCopy(from, from), 1);  // a read-only destination
  to = Open("to.txt", "w");
  EXPECT_EQ(ChannelCopy(to, to), 1);  // a write-only source
  ChannelClose(to);
  ChannelClose(from);
  EXPECT_DEATH(ChannelCopy(nullptr, nullptr), "0x00000001");
}

// The memory stream refuses CopyTo, so ChannelCopy falls back to its own read and write loop; the
// channel's stream is put back before closing so the close releases its own stream.
TEST_F(ChannelTest, CopyRunsTheLoopWhereCopyToIsMissing) {
  Channel *from = Open("from.txt", "w+"), *to = Open("to.txt", "w");
  MemoryStream *memory = new MemoryStream;
  memory->data = std::string(2500, 'm');
  memory->copyNotImplemented = true;
  IStream *own = from->stream;
  from->stream = memory;
  EXPECT_EQ(ChannelCopy(from, to), 0);
  from->stream = own;
  memory->Release();
  ChannelClose(from);
  ChannelClose(to);
  EXPECT_EQ(Get("to.txt"), std::string(2500, 'm'));
}

// With a stream whose seek fails, both Tell and Seek report -1.
TEST_F(ChannelTest, AStreamThatCannotSeek) {
  Channel *channel = Open("n.txt", "w+");
  MemoryStream *memory = new MemoryStream;
  memory->failSeek = true;
  IStream *own = channel->stream;
  channel->stream = memory;
  EXPECT_EQ(ChannelTell(channel), -1);
  EXPECT_EQ(ChannelSeek(channel, 0, 0), -1);
  channel->stream = own;
  memory->Release();
  ChannelClose(channel);
}

// Every write to /dev/full fails. Ten bytes fit the buffer and only the flush fails; 600 bytes
// bypass the buffer and count 0; one byte is buffered and lost, so the close fails.
TEST_F(ChannelTest, FailedWritesAreReported) {
  Path *path = PathFromPlatformString("/dev/full");
  Channel *channel = ChannelOpen(path, "r+");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(ChannelWriteBytes("0123456789", 10, channel), 10u);  // buffered
  EXPECT_EQ(ChannelFlush(channel), 1);
  std::string big(600, 'b');
  EXPECT_EQ(ChannelWriteBytes(big.data(), 600, channel), 0u);
  EXPECT_EQ(ChannelWriteBytes("x", 1, channel), 1u);
  EXPECT_EQ(ChannelClose(channel), -1);  // the last byte could not be written
  channel = ChannelOpen(path, "r+");
  // Here the failed transfer went straight from the source, so nothing is left for the close to
  // write.
  EXPECT_EQ(ChannelWriteBytes(big.data(), 600, channel), 0u);  // straight from the source
  EXPECT_EQ(ChannelClose(channel), 0);  // nothing left over
  PathFree(path);
}

// A seek writes out the held bytes first and reports their failure; they are dropped, so the next
// seek succeeds.
TEST_F(ChannelTest, ASeekReportsBytesThatCouldNotBeWritten) {
  Path *path = PathFromPlatformString("/dev/full");
  Channel *channel = ChannelOpen(path, "r+");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(ChannelWriteBytes("0123456789", 10, channel), 10u);  // buffered
  EXPECT_EQ(ChannelSeek(channel, 0, 0), -1);
  EXPECT_EQ(ChannelSeek(channel, 0, 0), 0);  // nothing held any more
  EXPECT_EQ(ChannelClose(channel), 0);
  PathFree(path);
}

// A temporary file is made in the directory with the FMT prefix, open for reading and writing;
// ChannelDelete closes it and removes the file.
TEST_F(ChannelTest, TemporaryFiles) {
  Channel *channel = ChannelOpenTemp();
  ASSERT_NE(channel, nullptr);
  std::string prefix = dir.Windows() + "\\FMT";
  EXPECT_EQ(std::string(channel->path).rfind(prefix, 0), 0u) << channel->path;
  EXPECT_EQ(channel->access, ChannelReadable | ChannelWritable);
  EXPECT_EQ(dir.Count(), 1);
  EXPECT_EQ(ChannelWriteBytes("data", 4, channel), 4u);
  EXPECT_EQ(ChannelDelete(channel), 0);
  EXPECT_EQ(dir.Count(), 0);

  channel = ChannelOpenTemp();
  Channel *second = ChannelOpenTemp();
  EXPECT_STRNE(channel->path, second->path);
  // ChannelDeleteRef nulls the caller's pointer; deleting a file already removed, a null channel,
  // or through a null pointer gives -1.
  EXPECT_EQ(ChannelDeleteRef(&second), 0);
  EXPECT_EQ(second, nullptr);
  remove(dir.Native(PathFileNamePart(channel->path)).c_str());
  EXPECT_EQ(ChannelDelete(channel), -1);  // the file was gone already
  EXPECT_EQ(ChannelDelete(nullptr), -1);
  EXPECT_EQ(ChannelDeleteRef(&second), -1);
}

// When the channel cannot be allocated the temporary file just created is removed again.
TEST_F(ChannelTest, ATemporaryFileWithoutAChannelIsRemoved) {
  MemFailAfter(0);
  EXPECT_EQ(ChannelOpenTemp(), nullptr);
  MemFailAfter(-1);
  EXPECT_EQ(dir.Count(), 0);
}

// Close, flush, error, read, write and order calls accept a null channel; the calls that die
// instead are listed after.
TEST_F(ChannelTest, NullChannels) {
  Channel *none = nullptr;
  EXPECT_EQ(ChannelClose(nullptr), -1);
  EXPECT_EQ(ChannelCloseRef(&none), -1);
  EXPECT_EQ(ChannelFlush(nullptr), 0);
  EXPECT_EQ(ChannelHasError(nullptr), 0);
  EXPECT_EQ(ChannelReadBytes(nullptr, 1, nullptr), 0u);
  EXPECT_EQ(ChannelWriteShorts(nullptr, 1, nullptr), 0u);
  ChannelSetSwappedOrder(nullptr);
  EXPECT_DEATH(ChannelCloseRef(nullptr), "0x00000001");
  EXPECT_DEATH(ChannelDeleteRef(nullptr), "0x00000001");
  EXPECT_DEATH(ChannelSeek(nullptr, 0, 0), "0x00000001");
  EXPECT_DEATH(ChannelTell(nullptr), "0x00000001");
  EXPECT_DEATH(ChannelSize(nullptr), "0x00000001");
  EXPECT_DEATH(ChannelPeek(nullptr), "0x00000001");
}

// When memory runs out no channel is returned and no file is left behind.
TEST_F(ChannelTest, NoMemoryNoChannelNoFile) {
  MemFailAfter(0);
  EXPECT_EQ(Open("m.txt", "w"), nullptr);
  MemFailAfter(-1);
  EXPECT_FALSE(dir.Exists("m.txt"));
}

// The closing channel releases only its own reference; the extra one keeps the stream alive and
// its writes still reach the file.
TEST_F(ChannelTest, TheStreamOutlivesTheChannel) {
  Channel *channel = Open("s.txt", "w");
  IStream *stream = channel->stream;
  stream->AddRef();
  EXPECT_EQ(ChannelClose(channel), 0);
  ULONG written = 0;
  EXPECT_EQ(stream->Write("late", 4, &written), S_OK);
  stream->Release();
  EXPECT_EQ(Get("s.txt"), "late");
}

// A second set of the same alias replaces the first; an unknown name looks up as itself, the same
// pointer as the one given.
TEST_F(ChannelTest, Aliases) {
  Put("real.txt", "real");
  std::string alias = dir.Windows("alias.txt");
  EXPECT_EQ(PathAliasSet(alias.c_str(), "nowhere"), 0);
  EXPECT_EQ(PathAliasSet(alias.c_str(), dir.Windows("real.txt").c_str()), 0);  // replaced
  EXPECT_EQ(std::string(PathAliasLookup(alias.c_str())), dir.Windows("real.txt"));
  EXPECT_STREQ(PathAliasLookup("other"), "other");
  // The channel opens the real file but keeps the alias as its path; after the alias is removed
  // the name no longer opens, since alias.txt does not exist.
  Channel *channel = Open("alias.txt", "r");
  ASSERT_NE(channel, nullptr);
  char text[5] = {};
  EXPECT_EQ(ChannelReadBytes(text, 4, channel), 4u);
  EXPECT_STREQ(text, "real");
  EXPECT_STREQ(channel->path, alias.c_str());  // the channel keeps the name it was given
  ChannelClose(channel);
  PathAliasRemove(alias.c_str());
  EXPECT_EQ(PathAliasLookup(alias.c_str()), alias.c_str());
  EXPECT_EQ(Open("alias.txt", "r"), nullptr);
  // Removing an alias never set is ignored; a null alias name gives -1.
  PathAliasRemove("never set");
  EXPECT_EQ(PathAliasSet(nullptr, "x"), -1);
}

// A set that runs out of memory changes nothing, and a later set works. The
// first set makes the two lists (the record, then the item array, whose
// failure is fatal) and copies the replacement and then the name; a later
// one only copies.
TEST(ChannelAliases, ASetWithoutMemoryChangesNothing) {
  struct Case {
    const char *kept;  // an alias set before, or null
    int failAfter;
  } cases[] = {{nullptr, 0}, {nullptr, 2}, {nullptr, 4}, {nullptr, 5}, {"K", 0}, {"K", 1}};
  // Each case must leave the new alias unset and the kept one as it was, and the next set must
  // then work; both are removed so the next case starts with no aliases.
  for (const Case &c : cases) {
    if (c.kept) {
      ASSERT_EQ(PathAliasSet("kept", c.kept), 0);
    }
    MemFailAfter(c.failAfter);
    EXPECT_EQ(PathAliasSet("a", "A"), -1) << c.failAfter;
    MemFailAfter(-1);
    EXPECT_STREQ(PathAliasLookup("a"), "a") << c.failAfter;
    EXPECT_STREQ(PathAliasLookup("kept"), c.kept ? c.kept : "kept") << c.failAfter;
    EXPECT_EQ(PathAliasSet("a", "A"), 0) << c.failAfter;
    EXPECT_STREQ(PathAliasLookup("a"), "A") << c.failAfter;
    PathAliasRemove("a");
    PathAliasRemove("kept");
  }
}

// An http name cannot be read without a network, but writing gets a fresh cache file in the
// directory, and the close fails because it cannot be saved back.
TEST_F(ChannelTest, NetworkResources) {
  Path *path = PathFromPlatformString("http://h/doc.fm");
  EXPECT_EQ(ChannelOpen(path, "r"), nullptr);  // no network to fetch it from
  Channel *channel = ChannelOpen(path, "w");   // a fresh cache file stands in
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(dir.Count(), 1);
  EXPECT_EQ(ChannelWriteBytes("x", 1, channel), 1u);
  EXPECT_EQ(ChannelClose(channel), -1);  // it could not be saved back
  PathFree(path);
}

// A FrameRoman name reaches the system as UTF-8, so the byte 0x8E appears on disk as C3 A9, and
// the same name finds the file again for the delete.
TEST_F(ChannelTest, NamesReachTheSystemInUtf8) {
  UseBuiltIcuData();
  std::string name = dir.Windows("caf\x8E.txt");  // FrameRoman e-acute
  Path *path = PathFromPlatformString(name.c_str());
  Channel *channel = ChannelOpen(path, "w");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(ChannelDelete(channel), 0);  // the ANSI name finds it again
  PathFree(path);
  channel = Open("caf\x8E.txt", "w");
  ChannelClose(channel);
  EXPECT_TRUE(dir.Exists("caf\xC3\xA9.txt"));

  // With UTF-8 as the encoding names pass through unchanged; FrameRoman is set back afterwards for
  // the tests that follow.
  SetEncoding("UTF-8");
  channel = Open("na\xC3\xAFve.txt", "w");
  ChannelClose(channel);
  EXPECT_TRUE(dir.Exists("na\xC3\xAFve.txt"));
  SetEncoding("FrameRoman");
}

}  // namespace
