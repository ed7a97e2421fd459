// The console.
#include "util/console.h"

#include "util/encoding.h"
#include "util/memory.h"

ConsoleHandlerFn ConsoleHandler;

// The handler takes UTF-8, so text in another process encoding is converted
// on its way.
void ConsoleWrite(const char *s) {
  if (!s || !ConsoleHandler) return;
  if (ProcessEncodingId() == EncodingUtf8) {
    ConsoleHandler(s);
    return;
  }
  char *utf8 = ProcessEncodingToUtf8(s);
  if (utf8) ConsoleHandler(utf8);
  MemFree(utf8);
}
