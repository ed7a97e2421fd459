// Buffered file channels over ChannelStreamC, and the path alias table.
#include "util/channel.h"

#include <cassert>
#include <cstring>

#include "util/channelstream.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/str.h"

// ---- Path aliases ------------------------------------------------------------

// Parallel lists: the replacement of aliasNames[i] is aliasReplacements[i].
// Both exist, or neither (an empty table holds no memory).
static StrList *aliasNames, *aliasReplacements;

// Called by the asserts after each change: a missing table is sound only when both lists are
// missing, and a present one needs equal counts above zero, because an emptied table is freed.
[[maybe_unused]] static bool AliasTableIsSound(void) {
  if (!aliasNames || !aliasReplacements) return !aliasNames && !aliasReplacements;
  return aliasNames->count == aliasReplacements->count && aliasNames->count > 0;
}

// Frees both lists once no names remain, which keeps the rule that an empty table holds no memory.
static void AliasTableFreeWhenEmpty(void) {
  if (StrListCount(aliasNames)) return;
  StrListFreeRef(&aliasNames);
  StrListFreeRef(&aliasReplacements);
}

// An existing name keeps its index and only its replacement changes. Otherwise the replacement is
// appended first and the name second. Example: setting "a" twice leaves one pair, holding the
// second replacement.
int PathAliasSet(const char *name, const char *replacement) {
  if (!name || !replacement) return -1;
  // Both lists are made together, so that index i names the same pair in each from the start.
  if (!aliasNames) {
    aliasNames = StrListNew(4, 4);
    aliasReplacements = StrListNew(4, 4);
  }
  int index = StrListFind(aliasNames, name);
  if (index >= 0) return StrListReplace(aliasReplacements, replacement, (uint32_t)index);
  int result = -1;
  if (StrListAppend(aliasReplacements, replacement) == 0) {
    result = StrListAppend(aliasNames, name);
    // The replacement just appended is taken back off, so the two lists keep the same length and
    // stay aligned.
    if (result != 0) StrListRemove(aliasReplacements, aliasReplacements->count - 1);
  }
  AliasTableFreeWhenEmpty();  // also a half-made table of a failed first set
  assert(AliasTableIsSound());
  return result;
}

// Removes the pair at the same index from both lists. An unknown name leaves the table as it was.
void PathAliasRemove(const char *name) {
  int index = StrListFind(aliasNames, name);
  if (index < 0) return;
  StrListRemove(aliasNames, (uint32_t)index);
  StrListRemove(aliasReplacements, (uint32_t)index);
  AliasTableFreeWhenEmpty();
  assert(AliasTableIsSound());
}

// Answers the name itself when no alias exists, so callers can use the result as the path in
// either case.
const char *PathAliasLookup(const char *name) {
  assert(AliasTableIsSound());
  int index = StrListFind(aliasNames, name);
  return index >= 0 ? StrListGet(aliasReplacements, (uint32_t)index) : name;
}

// ---- The stream underneath ---------------------------------------------------

static bool StreamSeek(IStream *stream, int64_t offset, DWORD origin, uint32_t *position) {
  LARGE_INTEGER move;
  // The move is signed, so a negative offset steps backward, as DropReadAhead needs.
  move.QuadPart = offset;
  ULARGE_INTEGER at;
  if (FAILED(stream->Seek(move, origin, &at))) return false;
  // The new position is cut to 32 bits, matching the channel's 32-bit positions.
  if (position) *position = (uint32_t)at.QuadPart;
  return true;
}

// Reads until count bytes came or a read gives nothing; the bytes read.
static uint32_t StreamReadAll(IStream *stream, uint8_t *destination, uint32_t count) {
  uint32_t got = 0;
  while (got < count) {
    ULONG n = 0;
    stream->Read(destination + got, count - got, &n);
    // A read that gives nothing ends the loop, whether it came from the end of the file or from an
    // error. A short total is the only sign of either.
    if (n == 0) break;
    got += n;
  }
  return got;
}

static bool StreamWriteAll(IStream *stream, const uint8_t *source, uint32_t count) {
  ULONG n = 0;
  stream->Write(source, count, &n);
  // Success means that one call took every byte; the HRESULT is not looked at.
  return n == count;
}

// ---- The buffer ------------------------------------------------------------------

// An idle channel holds nothing; a reader holds `fill` bytes read ahead and
// has handed out those before `position`; a writer holds `position` bytes.
// Only a readable channel reads and only a writable one writes.
[[maybe_unused]] static bool ChannelIsSound(const Channel *channel) {
  // The buffer size is compared as int16_t because position and fill are int16_t.
  const int16_t size = (int16_t)ChannelBufferSize;
  if (!channel->path || !channel->stream || !channel->access) return false;
  switch (channel->state) {
    case ChannelIdle:
      return channel->position == 0 && channel->fill == 0;
    case ChannelReading:
      return (channel->access & ChannelReadable) && 0 <= channel->position &&
             channel->position <= channel->fill && channel->fill <= size;
    case ChannelWriting:
      return (channel->access & ChannelWritable) && channel->fill == 0 &&
             0 <= channel->position && channel->position <= size;
  }
  return false;
}

static void EmptyBuffer(Channel *channel) {
  // Both counters are cleared, so the next read or write starts from an empty buffer.
  channel->position = channel->fill = 0;
  channel->state = ChannelIdle;
}

// Writes out the bytes held for writing; false when not all of them went.
static bool WriteOut(Channel *channel) {
  if (channel->state != ChannelWriting) return true;
  // The count is taken before EmptyBuffer clears it. The buffer is emptied even when the write
  // then fails, so those bytes are not tried again.
  uint32_t held = (uint32_t)channel->position;
  EmptyBuffer(channel);
  return held == 0 || StreamWriteAll(channel->stream, channel->buffer, held);
}

// Gives up the read-ahead: the file position moves back over the bytes not
// yet handed out, so that what comes next happens where the reader stands.
static void DropReadAhead(Channel *channel) {
  if (channel->state != ChannelReading) return;
  // Example: fill 512 and position 200 leave 312 unread bytes. Seeking back 312 puts the file
  // where the reader stands.
  int unread = channel->fill - channel->position;
  if (unread > 0) StreamSeek(channel->stream, -unread, STREAM_SEEK_CUR, nullptr);
  EmptyBuffer(channel);
}

static bool Refill(Channel *channel) {
  ULONG n = 0;
  // Reads at most one buffer and starts handing out from the front. It answers false when nothing
  // came, which leaves fill at 0.
  channel->stream->Read(channel->buffer, ChannelBufferSize, &n);
  channel->position = 0;
  channel->fill = (int16_t)n;
  return n > 0;
}

// Makes the channel a reader, writing out what it held for writing.
static void StartReading(Channel *channel) {
  if (channel->state == ChannelReading) return;
  // Bytes held for writing go out before the switch, so the file stands past them when reading
  // starts. A failed write-out is not reported here.
  WriteOut(channel);
  channel->state = ChannelReading;
}

// The byte count of count elements, or false when it does not fit 32 bits.
static bool ByteCount(uint32_t size, uint32_t count, uint32_t *bytes) {
  // Multiplying in 64 bits catches overflow. Example: size 4 and count 0x40000000 give 2^32, which
  // does not fit, so the caller answers 0.
  uint64_t total = (uint64_t)size * count;
  *bytes = (uint32_t)total;
  return total <= UINT32_MAX;
}

// ---- Reading and writing ---------------------------------------------------------

uint32_t ChannelRead(void *destination, uint32_t size, uint32_t count, Channel *channel) {
  uint32_t wanted, got = 0;
  // A zero size is refused because the result divides by size.
  if (!channel || !(channel->access & ChannelReadable) || !destination || !size ||
      !ByteCount(size, count, &wanted))
    return 0;
  assert(ChannelIsSound(channel));
  StartReading(channel);
  uint8_t *out = static_cast<uint8_t *>(destination);
  while (got < wanted) {
    // First hands out what the read-ahead holds. Then it either reads straight into the
    // destination, when a buffer's worth or more is still wanted, or it refills and loops.
    uint32_t held = (uint32_t)(channel->fill - channel->position);
    if (held) {
      uint32_t take = held < wanted - got ? held : wanted - got;
      memcpy(out + got, channel->buffer + channel->position, take);
      channel->position = (int16_t)(channel->position + take);
      got += take;
    } else if (wanted - got >= ChannelBufferSize) {  // large reads bypass the buffer
      // Example: 1000 bytes wanted with 100 held. The 100 are copied, then the 900 left, which are
      // 512 or more, go straight from the stream.
      got += StreamReadAll(channel->stream, out + got, wanted - got);
      break;
    } else if (!Refill(channel)) {
      break;
    }
  }
  // The flag stays set until ChannelSeek clears it.
  if (got < wanted) channel->shortRead = 1;
  assert(ChannelIsSound(channel));
  // Only whole elements count: 7 bytes read with size 4 answers 1.
  return got / size;
}

uint32_t ChannelWrite(const void *source, uint32_t size, uint32_t count, Channel *channel) {
  uint32_t left;
  if (!channel || !(channel->access & ChannelWritable) || !source || !size ||
      !ByteCount(size, count, &left))
    return 0;
  assert(ChannelIsSound(channel));
  // A reader's read-ahead is given back first, so the written bytes land where the reader stood.
  DropReadAhead(channel);
  channel->state = ChannelWriting;
  const uint8_t *in = static_cast<const uint8_t *>(source);
  // The buffer's free room is filled first. Example: at position 400, a 300-byte write copies 112,
  // writes the full 512 out, then holds the 188 left.
  uint32_t room = ChannelBufferSize - (uint32_t)channel->position;
  uint32_t take = room < left ? room : left;
  memcpy(channel->buffer + channel->position, in, take);
  channel->position = (int16_t)(channel->position + take);
  in += take, left -= take;
  if (channel->position == (int16_t)ChannelBufferSize) {
    if (!WriteOut(channel)) return 0;
    // WriteOut leaves the channel idle, so after a full buffer goes out the state is set back to
    // writing.
    channel->state = ChannelWriting;
  }
  // The buffer is empty whenever this many bytes remain, so writing them straight to the stream
  // keeps the file order.
  if (left >= ChannelBufferSize) return StreamWriteAll(channel->stream, in, left) ? count : 0;
  // Here the rest fits: either the first copy took everything, leaving 0, or the buffer was just
  // written out.
  memcpy(channel->buffer + channel->position, in, left);
  channel->position = (int16_t)(channel->position + left);
  assert(ChannelIsSound(channel));
  return count;
}

// Reverses the bytes of each element in place. Example: a 2-byte value stored as 34 12 becomes 12
// 34.
static void ReverseEach(uint8_t *bytes, uint32_t size, uint32_t count) {
  for (uint32_t i = 0; i < count; i++, bytes += size)
    for (uint32_t a = 0, b = size - 1; a < b; a++, b--) {
      uint8_t t = bytes[a];
      bytes[a] = bytes[b];
      bytes[b] = t;
    }
}

// Swapped writes go through a scratch buffer, 1024 bytes at a time, so that
// the caller's values stay as they are.
static uint32_t WriteSwapped(const void *source, uint32_t size, uint32_t count, Channel *channel) {
  if (!channel || !channel->swapped) return ChannelWrite(source, size, count, channel);
  if (!source) return 0;
  uint8_t scratch[1024];
  const uint8_t *in = static_cast<const uint8_t *>(source);
  // Example: 2-byte values go 512 to a chunk, 4-byte values 256.
  uint32_t perChunk = sizeof scratch / size;
  for (uint32_t done = 0; done < count;) {
    uint32_t n = count - done < perChunk ? count - done : perChunk;
    memcpy(scratch, in + (size_t)done * size, (size_t)n * size);
    ReverseEach(scratch, size, n);
    // Any short write answers 0, even when earlier chunks were already written.
    if (ChannelWrite(scratch, size, n, channel) != n) return 0;
    done += n;
  }
  return count;
}

uint32_t ChannelReadSwapped(void *buffer, uint32_t size, uint32_t count, Channel *channel) {
  uint32_t n = ChannelRead(buffer, size, count, channel);
  // Only the elements actually read are swapped; the rest of the buffer is left as it was.
  if (n && channel->swapped) ReverseEach(static_cast<uint8_t *>(buffer), size, n);
  return n;
}

uint32_t ChannelReadBytes(void *buffer, uint32_t count, Channel *channel) {
  return ChannelRead(buffer, 1, count, channel);
}
uint32_t ChannelWriteBytes(const void *buffer, uint32_t count, Channel *channel) {
  return ChannelWrite(buffer, 1, count, channel);
}
uint32_t ChannelReadShorts(void *buffer, uint32_t count, Channel *channel) {
  return ChannelReadSwapped(buffer, 2, count, channel);
}
uint32_t ChannelWriteShorts(const void *buffer, uint32_t count, Channel *channel) {
  return WriteSwapped(buffer, 2, count, channel);
}
uint32_t ChannelReadLongs(void *buffer, uint32_t count, Channel *channel) {
  return ChannelReadSwapped(buffer, 4, count, channel);
}
uint32_t ChannelWriteLongs(const void *buffer, uint32_t count, Channel *channel) {
  return WriteSwapped(buffer, 4, count, channel);
}

void ChannelSetNativeOrder(Channel *channel) {
  if (channel) channel->swapped = 0;
}
void ChannelSetSwappedOrder(Channel *channel) {
  if (channel) channel->swapped = 1;
}

// ---- Positions ---------------------------------------------------------------------

int ChannelFlush(Channel *channel) {
  if (!channel) return 0;
  // A writer answers 1 when its held bytes could not all be written. A reader gives back its
  // read-ahead, so the stream stands where the reader does.
  if (channel->state == ChannelWriting) return WriteOut(channel) ? 0 : 1;
  DropReadAhead(channel);
  return 0;
}

int ChannelSeek(Channel *channel, int32_t offset, int origin) {
  if (!channel) AssertFailed();
  assert(ChannelIsSound(channel));
  // Origins 0 to 2 are STREAM_SEEK_SET, STREAM_SEEK_CUR and STREAM_SEEK_END, and they are passed
  // to the stream unchanged.
  if (origin < 0 || origin > 2) return -1;
  channel->shortRead = 0;
  bool writtenOut = WriteOut(channel);  // bytes that could not be written make the seek fail
  int64_t move = offset;
  // A relative seek by a reader may stay inside the read-ahead and change only position.
  if (channel->state == ChannelReading && origin == STREAM_SEEK_CUR) {
    int64_t target = (int64_t)channel->position + offset;
    if (target >= 0 && target <= channel->fill) {  // still inside the read-ahead
      channel->position = (int16_t)target;
      assert(ChannelIsSound(channel));
      return 0;
    }
    // Otherwise the stream stands fill bytes ahead of the reader, so the move is corrected.
    // Example: position 100, fill 512 and offset 600 move the stream by 600 + 100 - 512 = 188.
    move += channel->position - channel->fill;
  }
  // Any read-ahead would no longer match the new position, so it is dropped.
  EmptyBuffer(channel);
  bool sought = StreamSeek(channel->stream, move, (DWORD)origin, nullptr);
  return writtenOut && sought ? 0 : -1;
}

int ChannelPeek(Channel *channel) {
  if (!channel) AssertFailed();
  assert(ChannelIsSound(channel));
  if (!(channel->access & ChannelReadable)) return -1;
  StartReading(channel);
  // A refill happens only when everything read ahead was handed out. The position does not
  // advance, so the next read gets this same byte.
  if (channel->position >= channel->fill && !Refill(channel)) return -1;
  return channel->buffer[channel->position];
}

int32_t ChannelTell(Channel *channel) {
  if (!channel) AssertFailed();
  assert(ChannelIsSound(channel));
  uint32_t at;
  if (!StreamSeek(channel->stream, 0, STREAM_SEEK_CUR, &at)) return -1;
  // A writer's held bytes are still to reach the stream, and a reader's unread bytes were already
  // taken from it. Example: stream at 1024, reading with fill 512 and position 12, answers 524.
  if (channel->state == ChannelWriting) at += (uint32_t)channel->position;
  if (channel->state == ChannelReading) at -= (uint32_t)(channel->fill - channel->position);
  return (int32_t)at;
}

uint32_t ChannelSize(Channel *channel) {
  if (!channel) AssertFailed();
  // Held bytes are written out first, so the size counts them. A failed write-out is not reported.
  WriteOut(channel);
  STATSTG statistics;
  if (FAILED(channel->stream->Stat(&statistics, STATFLAG_NONAME))) return 0;
  // A failed Stat answers 0, the same as an empty file.
  return (uint32_t)statistics.cbSize.QuadPart;
}

int ChannelHasError(const Channel *channel) { return channel ? channel->shortRead : 0; }

int ChannelCopy(Channel *source, Channel *destination) {
  if (!source || !destination) AssertFailed();
  if (!(source->access & ChannelReadable) || !(destination->access & ChannelWritable)) return 1;
  bool failed = !WriteOut(source);
  // The copy goes on from where the source reader stands. Its unread read-ahead is written first,
  // then the destination is flushed, so its buffered bytes come before the stream copy.
  uint32_t unread = source->state == ChannelReading ? (uint32_t)(source->fill - source->position) : 0;
  if (unread && ChannelWrite(source->buffer + source->position, 1, unread, destination) != unread)
    failed = true;
  EmptyBuffer(source);
  if (ChannelFlush(destination)) failed = true;
  ULARGE_INTEGER all;
  // All bits set asks for everything up to the end of the source.
  all.QuadPart = ~0ull;
  HRESULT copied = source->stream->CopyTo(destination->stream, all, nullptr, nullptr);
  // Streams that do not implement CopyTo are copied with the chunked StreamCopy.
  if (copied == E_NOTIMPL) copied = StreamCopy(source->stream, destination->stream, ~0ull, nullptr, nullptr);
  return failed || FAILED(copied) ? 1 : 0;
}

// ---- Opening and closing -------------------------------------------------------------

// The file name for the system: UTF-8 (bytes 20-7E are the same in every
// process encoding, so such names need no converter), then the alias.
static char *SystemName(const char *path) {
  bool plain = true;
  for (const uint8_t *p = reinterpret_cast<const uint8_t *>(path); *p && plain; p++)
    plain = *p >= 0x20 && *p < 0x7F;
  if (plain || ProcessEncodingId() == EncodingUtf8) return StrDuplicate(path);
  return ProcessEncodingToUtf8(path);
}

static HANDLE OpenSystemFile(const char *path, bool readOnly, DWORD disposition) {
  char *utf8 = SystemName(path), *cache = nullptr;
  // A name that is empty or could not be converted opens nothing.
  const char *name = utf8 && *utf8 ? PathAliasLookup(utf8) : nullptr;
  if (name && !PathIsLocal(name)) {  // NetLib's cache file stands in for the resource
    int error;
    if (NetOpenToCache(name, &cache, &error, 0) && (readOnly || NetGetCacheFile(name, &cache)))
      name = nullptr;
    else
      name = cache;
  }
  WCHAR wide[PathBufferSize];
  HANDLE file = INVALID_HANDLE_VALUE;
  // The UTF-8 name is widened for CreateFileW. A name that does not fit PathBufferSize wide
  // characters opens nothing.
  if (name && MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, PathBufferSize) > 0) {
    // SEM_FAILCRITICALERRORS keeps the system from showing an error dialog during the open, for
    // example for an empty drive. The previous mode is put back afterwards.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    // FILE_SHARE_READ | FILE_SHARE_WRITE lets other handles read and write the same file while it
    // is open.
    DWORD access = readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    file = CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    SetErrorMode(previous);
  }
  MemFree(cache);
  MemFree(utf8);
  return file;
}

Channel *ChannelOpen(const Path *path, const char *mode) {
  if (!path || path->tag != PathTag || !path->platform || !mode) return nullptr;
  // Only the first mode character picks the mode; a '+' anywhere adds the other access.
  bool plus = strchr(mode, '+') != nullptr;
  uint8_t access;
  DWORD disposition;
  switch (mode[0]) {
    case 'r': access = plus ? ChannelReadable | ChannelWritable : ChannelReadable;
              disposition = plus ? OPEN_ALWAYS : OPEN_EXISTING; break;
    case 'w': access = plus ? ChannelReadable | ChannelWritable : ChannelWritable;
              disposition = CREATE_ALWAYS; break;
    // Append mode has both accesses, with or without '+'.
    case 'a': access = ChannelReadable | ChannelWritable; disposition = OPEN_ALWAYS; break;
    default: return nullptr;
  }
  // Zeroed memory starts the channel idle and in native order, with an empty buffer.
  Channel *channel = static_cast<Channel *>(MemCalloc(1, sizeof(Channel), 0));
  if (channel) channel->path = StrDuplicate(path->platform);
  // The file is opened read-only only for plain "r"; "r+", "w+" and "a" need write access too.
  HANDLE file = channel && channel->path
                    ? OpenSystemFile(path->platform, access == ChannelReadable, disposition)
                    : INVALID_HANDLE_VALUE;
  if (file != INVALID_HANDLE_VALUE) {
    channel->stream = ChannelStreamNew(file);
    // The handle is closed here only when no stream took it.
    if (!channel->stream) CloseHandle(file);
  }
  // Any failure frees everything made so far and answers null.
  if (!channel || !channel->stream) {
    if (channel) MemFree(channel->path);
    MemFree(channel);
    return nullptr;
  }
  channel->access = access;
  // The channel is placed at the end once. Later writes go where the channel stands, so seeking
  // back in "a" mode writes there.
  if (mode[0] == 'a') ChannelSeek(channel, 0, STREAM_SEEK_END);
  assert(ChannelIsSound(channel));
  return channel;
}

Channel *ChannelOpenTemp(void) {
  char directory[PathBufferSize - 1], name[MAX_PATH];
  DWORD length = GetTempPathA(sizeof directory, directory);
  // A zero length is a failure. A length at least the buffer size means the directory did not fit,
  // so the open gives up in that case too.
  if (length == 0 || length >= sizeof directory) return nullptr;
  // A unique number of 0 makes GetTempFileNameA create the file, so the file exists before the
  // open.
  if (!GetTempFileNameA(directory, "FMT", 0, name)) return nullptr;
  Path *path = PathFromString(name, nullptr, PathKindPlatform);
  Channel *channel = path ? ChannelOpen(path, "w+") : nullptr;
  PathFree(path);
  if (!channel) DeleteFileA(name);  // no stray file when the channel cannot be had
  return channel;
}

// A failed write of the last buffered bytes, or a failed save of a network
// resource, loses data: both are reported as -1.
int ChannelClose(Channel *channel) {
  if (!channel) return -1;
  assert(ChannelIsSound(channel));
  // The stream is released even when the write-out failed, so the handle is let go in both cases.
  int result = WriteOut(channel) ? 0 : -1;
  channel->stream->Release();
  // NetSave is asked only for writable channels, and a nonzero answer counts as lost data.
  if ((channel->access & ChannelWritable) && NetSave(channel->path)) result = -1;
  MemFree(channel->path);
  MemFree(channel);
  return result;
}

int ChannelCloseRef(Channel **reference) {
  if (!reference) AssertFailed();
  int result = ChannelClose(*reference);
  *reference = nullptr;
  return result;
}

// The file name for DeleteFileA is in the ANSI code page; a file that cannot
// be deleted makes the result -1.
int ChannelDelete(Channel *channel) {
  if (!channel) return -1;
  char name[PathBufferSize];
  // The name is copied before the close because ChannelClose frees path. A path too long for the
  // buffer still closes, but nothing is deleted and the answer is -1.
  uint32_t length = StrLength(channel->path);
  bool named = length < PathBufferSize;
  if (named) {
    CopyToAnsi(name, channel->path, (int)length);
    name[length] = 0;
  }
  int result = ChannelClose(channel);
  // The file is deleted after the close because its handle was opened without FILE_SHARE_DELETE.
  if (!named || !DeleteFileA(name)) return -1;
  return result;
}

int ChannelDeleteRef(Channel **reference) {
  if (!reference) AssertFailed();
  int result = ChannelDelete(*reference);
  *reference = nullptr;
  return result;
}
