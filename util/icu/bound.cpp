// ICU bound at run time (the Windows build): see util/icu/binding.h. The
// wrappers of util/icu.h forward to what was bound; where nothing was, they
// answer as ICU does when it has no data: converters and collators cannot be
// opened, and the character functions know ASCII only.
#include "util/icu/binding.h"

#include <cstring>

#include "platform/nativepath.h"
#include "util/str.h"

// Placed in the caller's error when a needed function was not bound, so callers see the failure
// ICU gives for a missing service.
enum : int { kUnsupportedError = 16 };  // ICU's U_UNSUPPORTED_ERROR

// ---- Finding the functions in a module ------------------------------------

// The export directory of a loaded module (its handle is its image base).
static const IMAGE_EXPORT_DIRECTORY *ExportsOf(HMODULE module) {
  const BYTE *base = reinterpret_cast<const BYTE *>(module);
  const IMAGE_DOS_HEADER *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  // The DOS signature, the NT signature and the presence of an export entry are each checked
  // before any offset from the headers is followed.
  if (!module || dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const IMAGE_NT_HEADERS *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
    return nullptr;
  const IMAGE_DATA_DIRECTORY &entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A module with no export table gives null, and ExportSuffix then fails for it.
  if (!entry.VirtualAddress || !entry.Size) return nullptr;
  return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + entry.VirtualAddress);
}

static bool AllDigits(const char *s) {
  // An empty tail is not all digits, so an export named "u_strlen_" alone is not taken as a
  // versioned name.
  if (!*s) return false;
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The version suffix under which the module exports `name`: "" for the plain
// name, "_72" for name_72; false when it exports neither. ICU built with
// renamed symbols exports only the suffixed names, so the suffix is read
// from the module's export table rather than guessed.
static bool ExportSuffix(HMODULE module, const char *name, char *suffix, uint32_t size) {
  // The plain name is tried first, so a module that exports both forms gives the empty suffix.
  if (GetProcAddress(module, name)) {
    StrCopyN(suffix, "", size);
    return true;
  }
  const IMAGE_EXPORT_DIRECTORY *exports = ExportsOf(module);
  if (!exports) return false;
  const BYTE *base = reinterpret_cast<const BYTE *>(module);
  const DWORD *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
  uint32_t length = StrLength(name);
  for (DWORD i = 0; i < exports->NumberOfNames; i++) {
    const char *exported = reinterpret_cast<const char *>(base + names[i]);
    // For "u_strlen", the export "u_strlen_72" passes: its first 8 characters match, character 8
    // is '_', "72" is all digits, and "_72" plus its terminator fits in a buffer of 16.
    // "u_strlenX" and "u_strlen_72a" both fail.
    if (StrPrefix(exported, name) && exported[length] == '_' &&
        AllDigits(exported + length + 1) && StrLength(exported + length) < size) {
      StrCopyN(suffix, exported + length, size);
      return true;
    }
  }
  return false;
}

static IcuAnyFunction Find(HMODULE module, const char *name, const char *suffix) {
  // The longest name bound here, "UCNV_TO_U_CALLBACK_ESCAPE", is 25 characters, and a suffix is
  // under 16, so the joined name fits in 80 bytes.
  char full[80];
  StrCopyN(full, name, sizeof full);
  StrAppendN(full, suffix, sizeof full);
  return reinterpret_cast<IcuAnyFunction>(GetProcAddress(module, full));
}

template <typename F>
static bool Take(F *slot, HMODULE module, const char *name, const char *suffix) {
  *slot = reinterpret_cast<F>(Find(module, name, suffix));
  return *slot != nullptr;
}

static bool BindCommon(HMODULE m, IcuFunctions *f) {
  char s[16];
  // The suffix found for u_strlen is used for every function in the group, so all of them come
  // from one ICU version. The && chain stops at the first missing export.
  if (!m || !ExportSuffix(m, "u_strlen", s, sizeof s)) return false;
  return Take(&f->toLower, m, "u_tolower", s) && Take(&f->toUpper, m, "u_toupper", s) &&
         Take(&f->isLower, m, "u_islower", s) && Take(&f->isUpper, m, "u_isupper", s) &&
         Take(&f->isAlpha, m, "u_isalpha", s) && Take(&f->isDigit, m, "u_isdigit", s) &&
         Take(&f->isAlnum, m, "u_isalnum", s) &&
         Take(&f->charDigitValue, m, "u_charDigitValue", s) &&
         Take(&f->strlen, m, "u_strlen", s) && Take(&f->converterOpen, m, "ucnv_open", s) &&
         Take(&f->setToUCallBack, m, "ucnv_setToUCallBack", s) &&
         Take(&f->toUCallbackEscape, m, "UCNV_TO_U_CALLBACK_ESCAPE", s) &&
         Take(&f->setFallback, m, "ucnv_setFallback", s) &&
         Take(&f->toUChars, m, "ucnv_toUChars", s) &&
         Take(&f->fromUChars, m, "ucnv_fromUChars", s) &&
         Take(&f->converterClose, m, "ucnv_close", s) &&
         Take(&f->setDataDirectory, m, "u_setDataDirectory", s) &&
         Take(&f->getDataDirectory, m, "u_getDataDirectory", s);
}

static bool BindLocale(HMODULE m, IcuFunctions *f) {
  char s[16];
  if (!m || !ExportSuffix(m, "uloc_setDefault", s, sizeof s)) return false;
  return Take(&f->canonicalize, m, "uloc_canonicalize", s) &&
         Take(&f->countAvailable, m, "uloc_countAvailable", s) &&
         Take(&f->getAvailable, m, "uloc_getAvailable", s) &&
         Take(&f->setDefault, m, "uloc_setDefault", s);
}

static bool BindCollation(HMODULE m, IcuFunctions *f) {
  char s[16];
  if (!m || !ExportSuffix(m, "ucol_open", s, sizeof s)) return false;
  return Take(&f->collatorOpen, m, "ucol_open", s) &&
         Take(&f->setStrength, m, "ucol_setStrength", s) &&
         Take(&f->setAttribute, m, "ucol_setAttribute", s) &&
         Take(&f->strcoll, m, "ucol_strcoll", s) && Take(&f->collatorClose, m, "ucol_close", s);
}

bool IcuBindModules(HMODULE common, HMODULE i18n, IcuFunctions *out) {
  IcuFunctions f = {};
  // On failure the output is cleared rather than left half filled, so a rejected module
  // contributes no functions.
  if (!BindCommon(common, &f)) return *out = IcuFunctions{}, false;
  // The locale and collation groups are each bound into a copy, and the copy is adopted only when
  // the whole group was found. For example, ucol_open present but ucol_close missing leaves
  // collatorOpen null in the result.
  IcuFunctions locale = f;
  if (BindLocale(common, &locale)) f = locale;
  IcuFunctions collation = f;
  // Collation comes from the i18n module; for the combined icu.dll, i18n and common are the same
  // module.
  if (BindCollation(i18n, &collation)) f = collation;
  *out = f;
  return true;
}

// ---- Module names -----------------------------------------------------------

static const char *BaseName(const char *fileName) {
  const char *base = fileName;
  for (const char *p = fileName; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

// After the stem: a version (digits, maybe a 'd' for a debug build), ".dll".
static bool VersionThenDll(const char *rest) {
  while (*rest >= '0' && *rest <= '9') rest++;
  // "72.dll", "72d.dll" and ".dll" all pass, so "icuuc.dll" with no version also counts as a
  // common module.
  if (*rest == 'd' || *rest == 'D') rest++;
  return StrEqualNoCase(rest, ".dll");
}

IcuModuleKind IcuModuleKindOf(const char *fileName) {
  const char *name = BaseName(fileName ? fileName : "");
  // Only the exact name counts as combined; "libicu.dll" is not taken.
  if (StrEqualNoCase(name, "icu.dll")) return IcuCombinedModule;
  if (StrPrefixNoCase(name, "lib")) name += 3;
  // "libicuuc72.dll" loses its "lib", matches "icuuc", and leaves "72.dll", which passes.
  if (StrPrefixNoCase(name, "icuuc") && VersionThenDll(name + 5)) return IcuCommonModule;
  if (StrPrefixNoCase(name, "icui18n") && VersionThenDll(name + 7)) return IcuI18nModule;
  if (StrPrefixNoCase(name, "icuin") && VersionThenDll(name + 5)) return IcuI18nModule;
  return IcuNotIcu;
}

// The full path of the collation module that belongs to a common module:
// the same directory, prefix and version, "in" or "i18n" for "uc".
static HMODULE LoadSiblingI18n(const char *commonPath) {
  const char *base = BaseName(commonPath);
  const char *stem = base + (StrPrefixNoCase(base, "lib") ? 3 : 0);
  static const char *const kStems[] = {"icuin", "icui18n"};
  for (const char *replacement : kStems) {
    char path[MAX_PATH];
    // The kept part runs up to the stem, so it includes both the directory and any "lib" prefix.
    uint32_t directoryLength = (uint32_t)(stem - commonPath);
    if (directoryLength + 1 >= sizeof path) return nullptr;
    StrCopyN(path, commonPath, directoryLength + 1);
    StrAppendN(path, replacement, sizeof path);
    // stem + 5 skips "icuuc"; "C:\\icu\\icuuc72.dll" becomes "C:\\icu\\icuin72.dll" first and
    // "C:\\icu\\icui18n72.dll" second. A path too long for MAX_PATH gives null rather than a
    // truncated name.
    if (StrAppendN(path, stem + 5, sizeof path) + 1 >= sizeof path) return nullptr;
    // A file that does not exist is skipped without a load attempt, and the next stem is tried.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) continue;
    if (HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
      return module;
  }
  return nullptr;
}

// Binds from the common module at `path` (or the combined icu.dll) and its
// collation module. Both are loaded, which for a module already in the
// process only adds a reference; on failure both are freed.
static bool BindFile(const char *path, IcuModuleKind kind, IcuFunctions *out) {
  // LOAD_WITH_ALTERED_SEARCH_PATH makes Windows resolve the module's dependencies from its own
  // directory, so the matching ICU data module is found.
  HMODULE common = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!common) return false;
  HMODULE i18n = kind == IcuCombinedModule ? nullptr : LoadSiblingI18n(path);
  // With no sibling, the common module is also searched for collation, which covers a single
  // module that carries both groups.
  if (IcuBindModules(common, i18n ? i18n : common, out)) return true;
  if (i18n) FreeLibrary(i18n);
  FreeLibrary(common);
  return false;
}

// ---- The three places -------------------------------------------------------

bool IcuBindLoaded(IcuFunctions *out) {
  // Process id 0 means the current process, so only modules that are already loaded are listed.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool bound = false;
  // The loop stops at the first common or combined module that binds. szExePath is the full path,
  // so the sibling lookup searches the same directory.
  for (BOOL more = Module32First(snapshot, &entry); more && !bound;
       more = Module32Next(snapshot, &entry)) {
    IcuModuleKind kind = IcuModuleKindOf(entry.szModule);
    if (kind == IcuCommonModule || kind == IcuCombinedModule)
      bound = BindFile(entry.szExePath, kind, out);
  }
  CloseHandle(snapshot);
  return bound;
}

bool IcuBindDirectory(const char *directory, IcuFunctions *out) {
  char pattern[MAX_PATH];
  StrCopyN(pattern, directory, sizeof pattern);
  // A directory too long for MAX_PATH to hold the pattern is not searched.
  if (StrAppendN(pattern, "\\*.dll", sizeof pattern) + 1 >= sizeof pattern) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool bound = false;
  do {
    IcuModuleKind kind = IcuModuleKindOf(found.cFileName);
    // In a do-while, continue jumps to the condition, so FindNextFileA still moves on to the next
    // file.
    if (kind != IcuCommonModule && kind != IcuCombinedModule) continue;
    char path[MAX_PATH];
    StrCopyN(path, directory, sizeof path);
    StrAppendN(path, "\\", sizeof path);
    // A file whose full path would not fit is skipped.
    if (StrAppendN(path, found.cFileName, sizeof path) + 1 < sizeof path)
      bound = BindFile(path, kind, out);
  } while (!bound && FindNextFileA(search, &found));
  FindClose(search);
  return bound;
}

bool IcuBindSystem(IcuFunctions *out) {
  // Only the system folder: a stray icu.dll elsewhere on the search path is
  // not Windows' ICU.
  HMODULE module = LoadLibraryExA("icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return false;
  if (IcuBindModules(module, module, out)) return true;
  FreeLibrary(module);
  return false;
}

static bool BindHostDirectory(IcuFunctions *out) {
  char directory[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, directory, sizeof directory);
  if (n == 0 || n >= sizeof directory) return false;
  char *separator = StrFindLastChar(directory, '\\');
  if (!separator) return false;
  *separator = '\0';
  return IcuBindDirectory(directory, out);
}

const IcuFunctions *IcuBound(void) {
  static IcuFunctions functions;
  static bool tried;
  if (!tried) {
    tried = true;
    // The flag is set first, so a failed search is never repeated. A failed attempt either leaves
    // functions untouched or clears them, so when all three fail every slot stays null and the
    // wrappers use their ASCII answers.
    if (!IcuBindLoaded(&functions) && !BindHostDirectory(&functions)) IcuBindSystem(&functions);
  }
  return &functions;
}

// ---- The wrappers -------------------------------------------------------------

static bool InRange(int32_t c, int32_t first, int32_t last) { return c >= first && c <= last; }

int32_t IcuToLower(int32_t c) {
  const IcuFunctions *f = IcuBound();
  // Without ICU only ASCII letters change case: 'A' (65) becomes 'a' (97), and any other value is
  // returned as it is.
  return f->toLower ? f->toLower(c) : InRange(c, 'A', 'Z') ? c + 32 : c;
}

int32_t IcuToUpper(int32_t c) {
  const IcuFunctions *f = IcuBound();
  return f->toUpper ? f->toUpper(c) : InRange(c, 'a', 'z') ? c - 32 : c;
}

bool IcuIsLower(int32_t c) {
  const IcuFunctions *f = IcuBound();
  return f->isLower ? f->isLower(c) != 0 : InRange(c, 'a', 'z');
}

bool IcuIsUpper(int32_t c) {
  const IcuFunctions *f = IcuBound();
  return f->isUpper ? f->isUpper(c) != 0 : InRange(c, 'A', 'Z');
}

bool IcuIsAlpha(int32_t c) {
  const IcuFunctions *f = IcuBound();
  // The fallback reuses the wrappers above, so only ASCII letters are alphabetic.
  return f->isAlpha ? f->isAlpha(c) != 0 : IcuIsLower(c) || IcuIsUpper(c);
}

bool IcuIsDigit(int32_t c) {
  const IcuFunctions *f = IcuBound();
  return f->isDigit ? f->isDigit(c) != 0 : InRange(c, '0', '9');
}

bool IcuIsAlnum(int32_t c) {
  const IcuFunctions *f = IcuBound();
  return f->isAlnum ? f->isAlnum(c) != 0 : IcuIsAlpha(c) || IcuIsDigit(c);
}

int32_t IcuCharDigitValue(int32_t c) {
  const IcuFunctions *f = IcuBound();
  // With the fallback, '7' gives 7 and 'x' gives -1.
  return f->charDigitValue ? f->charDigitValue(c) : IcuIsDigit(c) ? c - '0' : -1;
}

int32_t IcuStrlen(const IcuUnit *s) {
  const IcuFunctions *f = IcuBound();
  if (f->strlen) return f->strlen(s);
  int32_t n = 0;
  while (s && s[n]) n++;
  return n;
}

// ICU's own rule, kept when ICU is missing: a call made with a failure
// already in `error` does nothing.
static bool Unsupported(IcuError *error) {
  // An error that is already present is kept. Success and warnings, which are zero or negative,
  // become the unsupported error.
  if (!IcuFailure(*error)) *error = kUnsupportedError;
  return false;
}

IcuCollator *IcuCollatorOpen(const char *locale, IcuError *error) {
  const IcuFunctions *f = IcuBound();
  // The comma expression sets the error and then yields a null collator.
  return f->collatorOpen ? f->collatorOpen(locale, error) : (Unsupported(error), nullptr);
}

void IcuCollatorSetStrength(IcuCollator *collator, int strength) {
  const IcuFunctions *f = IcuBound();
  // This call has no error parameter, so a missing function or a null collator does nothing.
  if (f->setStrength && collator) f->setStrength(collator, strength);
}

void IcuCollatorSetAttribute(IcuCollator *collator, int attribute, int value, IcuError *error) {
  const IcuFunctions *f = IcuBound();
  if (f->setAttribute && collator) f->setAttribute(collator, attribute, value, error);
  else Unsupported(error);
}

int IcuCollatorCompare(const IcuCollator *collator, const IcuUnit *a, int32_t aLength,
                       const IcuUnit *b, int32_t bLength) {
  const IcuFunctions *f = IcuBound();
  // Without collation, every pair of strings compares as equal.
  return f->strcoll && collator ? f->strcoll(collator, a, aLength, b, bLength) : 0;
}

void IcuCollatorClose(IcuCollator *collator) {
  const IcuFunctions *f = IcuBound();
  if (f->collatorClose && collator) f->collatorClose(collator);
}

bool IcuSetDefaultLocale(const char *locale) {
  const IcuFunctions *f = IcuBound();
  // setDefault is bound only with its whole group, so once it is present canonicalize,
  // countAvailable and getAvailable are present too.
  if (!f->setDefault) return false;
  char name[157];  // ICU's ULOC_FULLNAME_CAPACITY
  IcuError error = IcuZeroError;
  f->canonicalize(locale ? locale : "", name, sizeof name, &error);
  // A result that fills all 157 bytes without a terminating zero, or one that is empty, is
  // refused.
  if (IcuFailure(error) || !memchr(name, 0, sizeof name) || !name[0]) return false;
  // The default changes only when the canonical name exactly matches one of ICU's available
  // locales, so a locale without data leaves the default as it was.
  for (int32_t i = 0, n = f->countAvailable(); i < n; i++) {
    if (!StrEqual(f->getAvailable(i), name)) continue;
    f->setDefault(name, &error);
    return !IcuFailure(error);
  }
  return false;
}

IcuConverter *IcuConverterOpen(const char *name, IcuError *error) {
  const IcuFunctions *f = IcuBound();
  return f->converterOpen ? f->converterOpen(name, error) : (Unsupported(error), nullptr);
}

void IcuConverterSetEscapeCallback(IcuConverter *converter, IcuError *error) {
  const IcuFunctions *f = IcuBound();
  // A null context is ICU's own escape form: "%X" and two hexadecimal digits.
  if (f->setToUCallBack && converter)
    f->setToUCallBack(converter, f->toUCallbackEscape, nullptr, nullptr, nullptr, error);
  else Unsupported(error);
}

void IcuConverterSetFallback(IcuConverter *converter, bool useFallback) {
  const IcuFunctions *f = IcuBound();
  // Failures are not reported here, because this call has no error parameter.
  if (f->setFallback && converter) f->setFallback(converter, useFallback);
}

int32_t IcuConverterToUnits(IcuConverter *converter, IcuUnit *destination, int32_t capacity,
                            const char *source, int32_t length, IcuError *error) {
  const IcuFunctions *f = IcuBound();
  // With no converter function, or a null converter, the result length is 0 and the error is set.
  if (!f->toUChars || !converter) return Unsupported(error), 0;
  return f->toUChars(converter, destination, capacity, source, length, error);
}

int32_t IcuConverterFromUnits(IcuConverter *converter, char *destination, int32_t capacity,
                              const IcuUnit *source, int32_t length, IcuError *error) {
  const IcuFunctions *f = IcuBound();
  if (!f->fromUChars || !converter) return Unsupported(error), 0;
  return f->fromUChars(converter, destination, capacity, source, length, error);
}

void IcuConverterClose(IcuConverter *converter) {
  const IcuFunctions *f = IcuBound();
  if (f->converterClose && converter) f->converterClose(converter);
}

// Without ICU the directory is still remembered, so that start-up sees it
// set and a later reader gets it back.
static char dataDirectory[1024];

void IcuSetDataDirectory(const char *path) {
  const IcuFunctions *f = IcuBound();
  // The native path is stored even when ICU is missing, and IcuGetDataDirectory reads it back in
  // that case.
  PlatformNativePath(path, dataDirectory, sizeof dataDirectory);
  if (f->setDataDirectory) f->setDataDirectory(dataDirectory);
}

const char *IcuGetDataDirectory(void) {
  const IcuFunctions *f = IcuBound();
  // Once ICU is bound, its own answer is returned instead of the stored copy.
  return f->getDataDirectory ? f->getDataDirectory() : dataDirectory;
}
