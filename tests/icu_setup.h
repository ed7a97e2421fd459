// What the suites that use ICU share: a fixed default locale, and the
// converter data the build generates.
#pragma once

#include <cstdlib>
#include <string>

#include "util/icu.h"

// ICU takes its default locale from the environment; under the C locale that
// is en_US_POSIX, whose collation orders ASCII by code and never folds case.
// The suites run in an ordinary locale instead, set before ICU first looks.
static const bool icuLocaleFixed = _putenv_s("LC_ALL", "en_US.UTF-8") == 0;

// Points ICU at the generated stand-ins of the editor's converters the way
// start-up points it at the editor's data: through a Windows-form path
// ("Z:\..." for the root).
inline void UseBuiltIcuData() {
  static const bool done = [] {
    std::string path = std::string("Z:") + QUILLON_ICU_DATA_DIR;
    for (char &c : path)
      if (c == '/') c = '\\';
    IcuSetDataDirectory(path.c_str());
    return true;
  }();
  (void)done;
}
