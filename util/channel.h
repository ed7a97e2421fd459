// Channels: buffered files opened on a path object with a mode string, read
// and written through a 512-byte buffer, with optional byte swapping of 16-
// and 32-bit values. Each channel keeps its file in a ChannelStreamC, so the
// open file can be handed to COM callers. Network resources are opened
// through NetLib's cache and saved back when a writable channel closes.
//
// Modes: "r" reads an existing file; "r+" reads and writes, creating a
// missing file; "w" writes a truncated file ("w+" also reads); "a" reads and
// writes, starting at the end. Positions and sizes are 32-bit.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "util/path.h"

enum : uint32_t { ChannelBufferSize = 512 };
enum : uint8_t { ChannelIdle = 0, ChannelWriting = 1, ChannelReading = 2 };  // state
enum : uint8_t { ChannelReadable = 1, ChannelWritable = 2 };                // access

struct Channel {
  int32_t swapped;  // 16- and 32-bit values are byte-swapped
  char *path;       // owned copy of the path opened
  IStream *stream;  // one reference owned
  uint8_t buffer[ChannelBufferSize];
  int16_t position;  // next byte to hand out (reading) or bytes held (writing)
  int16_t fill;      // read-ahead bytes held (reading)
  uint8_t state;
  uint8_t access;
  int32_t shortRead;  // a read delivered less than asked; cleared by ChannelSeek
};

Channel *ChannelOpen(const Path *path, const char *mode);
Channel *ChannelOpenTemp(void);  // a new "FMT" file in the temporary directory, "w+"

// Whole elements read; short reads set the short-read flag. Writes give count,
// or 0 when a write failed. Null or unsuitable channels give 0.
uint32_t ChannelRead(void *destination, uint32_t size, uint32_t count, Channel *channel);
uint32_t ChannelWrite(const void *source, uint32_t size, uint32_t count, Channel *channel);
uint32_t ChannelReadBytes(void *buffer, uint32_t count, Channel *channel);
uint32_t ChannelWriteBytes(const void *buffer, uint32_t count, Channel *channel);
uint32_t ChannelReadShorts(void *buffer, uint32_t count, Channel *channel);
uint32_t ChannelWriteShorts(const void *buffer, uint32_t count, Channel *channel);
uint32_t ChannelReadLongs(void *buffer, uint32_t count, Channel *channel);
uint32_t ChannelWriteLongs(const void *buffer, uint32_t count, Channel *channel);
uint32_t ChannelReadSwapped(void *buffer, uint32_t size, uint32_t count, Channel *channel);

int ChannelFlush(Channel *channel);  // 0, or 1 when buffered bytes could not be written
int ChannelSeek(Channel *channel, int32_t offset, int origin);  // 0, or -1 (also for unwritten bytes)
int ChannelPeek(Channel *channel);        // the next byte, or -1 at the end
int32_t ChannelTell(Channel *channel);    // -1 when the position cannot be had
uint32_t ChannelSize(Channel *channel);
int ChannelHasError(const Channel *channel);
int ChannelCopy(Channel *source, Channel *destination);  // 0 when the rest was copied, else 1
int ChannelClose(Channel *channel);       // 0, or -1 (null, or data could not be kept)
int ChannelCloseRef(Channel **reference);
int ChannelDelete(Channel *channel);      // closes and deletes the file
int ChannelDeleteRef(Channel **reference);
void ChannelSetNativeOrder(Channel *channel);
void ChannelSetSwappedOrder(Channel *channel);

// The process-wide path alias table that every open consults.
int PathAliasSet(const char *name, const char *replacement);  // 0, or -1
void PathAliasRemove(const char *name);
const char *PathAliasLookup(const char *name);  // the replacement, or name itself
