// The console.
#include "util/console.h"

#include "util/encoding.h"
#include "util/memory.h"

ConsoleHandlerFn ConsoleHandler;

// Printable ASCII and line ends: the same bytes in every process encoding.
static bool IsPlainAscii(const char *s) {
  for (; *s; s++)
    if (*s != '\n' && (*s < 0x20 || *s > 0x7E)) return false;
  return true;
}

// The handler takes UTF-8, so text in another process encoding is converted
// on its way. Plain ASCII goes as it is, so that a line such as "Could not
// open file:" still reaches the console when no converter can be opened.
void ConsoleWrite(const char *s) {
  if (!s || !ConsoleHandler) return;
  if (ProcessEncodingId() == EncodingUtf8 || IsPlainAscii(s)) {
    ConsoleHandler(s);
    return;
  }
  char *utf8 = ProcessEncodingToUtf8(s);
  if (utf8) ConsoleHandler(utf8);
  MemFree(utf8);
}
