// ICU bound at run time (the Windows build). The editor brings its own ICU,
// and its converter data only loads into a compatible ICU, so the library
// links none: at first use it looks for ICU in this order and takes the first
// that offers the functions it calls:
//   1. ICU modules already loaded in the process (the editor's own),
//   2. ICU DLLs in the directory of the process's program (the host's),
//   3. the ICU that Windows ships as icu.dll (Windows 10 and later).
// An ICU module is icuuc*.dll (common), icuin*.dll or icui18n*.dll
// (collation), or the combined icu.dll; a "lib" prefix is accepted. Exports
// may carry ICU's version suffix (u_strlen_72) or not (u_strlen).
// When nothing is found the wrappers of util/icu.h give ICU's failure codes,
// so the documented failure values apply.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "util/icu.h"

typedef void (*IcuAnyFunction)(void);

// The ICU functions the library calls, as bound; null where missing. The
// common group (characters, converters, data directory) comes whole or not at
// all, and so does the collation group.
struct IcuFunctions {
  int32_t (*toLower)(int32_t);
  int32_t (*toUpper)(int32_t);
  int8_t (*isLower)(int32_t);  // ICU's UBool is one byte, whichever version
  int8_t (*isUpper)(int32_t);
  int8_t (*isAlpha)(int32_t);
  int8_t (*isDigit)(int32_t);
  int8_t (*isAlnum)(int32_t);
  int32_t (*charDigitValue)(int32_t);
  int32_t (*strlen)(const IcuUnit *);
  IcuConverter *(*converterOpen)(const char *, IcuError *);
  void (*setToUCallBack)(IcuConverter *, IcuAnyFunction action, const void *context,
                         IcuAnyFunction *oldAction, const void **oldContext, IcuError *);
  IcuAnyFunction toUCallbackEscape;  // UCNV_TO_U_CALLBACK_ESCAPE, only handed to ICU
  void (*setFallback)(IcuConverter *, int8_t);
  int32_t (*toUChars)(IcuConverter *, IcuUnit *, int32_t, const char *, int32_t, IcuError *);
  int32_t (*fromUChars)(IcuConverter *, char *, int32_t, const IcuUnit *, int32_t, IcuError *);
  void (*converterClose)(IcuConverter *);
  void (*setDataDirectory)(const char *);
  const char *(*getDataDirectory)(void);
  // The locale group, bound when complete; the common group does not need it.
  void (*canonicalize)(const char *, char *, int32_t, IcuError *);
  int32_t (*countAvailable)(void);
  const char *(*getAvailable)(int32_t);
  void (*setDefault)(const char *, IcuError *);
  IcuCollator *(*collatorOpen)(const char *, IcuError *);
  void (*setStrength)(IcuCollator *, int);
  void (*setAttribute)(IcuCollator *, int, int, IcuError *);
  int (*strcoll)(const IcuCollator *, const IcuUnit *, int32_t, const IcuUnit *, int32_t);
  void (*collatorClose)(IcuCollator *);
};

enum IcuModuleKind { IcuNotIcu, IcuCommonModule, IcuI18nModule, IcuCombinedModule };

// The kind of an ICU module by its file name (with or without a directory).
IcuModuleKind IcuModuleKindOf(const char *fileName);

// Binds from a common module and a collation module (either may be null;
// for the combined icu.dll both are the same). True when the common group
// was bound; the collation group is bound when it is complete.
bool IcuBindModules(HMODULE common, HMODULE i18n, IcuFunctions *out);

// The three places, in the order of first use. Each fills `out` and answers
// true when it found a usable ICU, whose modules then stay loaded; modules
// loaded for a failed attempt are freed again.
bool IcuBindLoaded(IcuFunctions *out);
bool IcuBindDirectory(const char *directory, IcuFunctions *out);
bool IcuBindSystem(IcuFunctions *out);

// The process-wide binding, made on the first call.
const IcuFunctions *IcuBound(void);
