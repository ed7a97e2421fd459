// The C runtime's environment setter (<stdlib.h>), non-Windows stand-in.
#pragma once

// Sets the variable `name` to `value`; an empty value removes it, as on
// Windows. 0 on success, EINVAL for a null or empty name or a null value.
int _putenv_s(const char *name, const char *value);
