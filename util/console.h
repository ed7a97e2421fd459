// The console: text for the user, handed on in UTF-8 to a handler (the
// host's console once the runtime is connected).
#pragma once

typedef void (*ConsoleHandlerFn)(const char *utf8);

extern ConsoleHandlerFn ConsoleHandler;  // receives UTF-8 text; null: no console

void ConsoleWrite(const char *s);
