// Formatted printing to a channel, the host console or a string buffer.
//
// The format is split into literal pieces and single conversions; each
// conversion is formatted by the C library's printf family, after "*"
// widths and precisions are replaced by their arguments. Besides the C
// conversions "dioxXucsfeEgGp%n" there is "C": the argument is the address
// of one character, printed as a string (its whole UTF-8 sequence when the
// process encoding is UTF-8, nothing otherwise). Counts are bytes, and text
// that must be cut is cut between characters.
//
// Formats are string literals of the program, never text from elsewhere:
// "%n" writes through its argument.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "util/channel.h"

// Takes count bytes for the destination given by context; answers how many
// it accepted.
typedef uint32_t (*FormatSink)(void *context, const char *bytes, uint32_t count);

// The destination of StrPrintf and StrVPrintfN: where the next byte goes and
// how many bytes may still come (the terminator not counted).
struct StringCursor {
  char *position;
  uint32_t room;
};

uint32_t ChannelSink(void *channel, const char *bytes, uint32_t count);
uint32_t ConsoleSink(void *unused, const char *bytes, uint32_t count);
uint32_t StringSink(void *cursor, const char *bytes, uint32_t count);

// The sum of what the sink accepted; a null format prints nothing.
int32_t FormatCore(FormatSink sink, void *context, const char *format, va_list args);

// A null channel means the console.
int32_t ChannelPrintf(Channel *channel, const char *format, ...);
int32_t ChannelVPrintf(Channel *channel, const char *format, va_list args);

// With target code 17 (UTF-16), the text (at most 1023 bytes) is converted
// from the source code and written as 16-bit units, whose count is returned;
// any other target prints as ChannelPrintf does.
int32_t ChannelPrintfEncoded(int targetCode, int sourceCode, Channel *channel,
                             const char *format, ...);

// The buffer is always terminated; a null buffer takes nothing. StrPrintf
// does not bound the buffer; StrVPrintfN writes at most size - 1 bytes.
int32_t StrPrintf(char *buffer, const char *format, ...);
int32_t StrVPrintfN(char *buffer, uint32_t size, const char *format, va_list args);
