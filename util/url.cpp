// URLs of paths, and the wrappers around NetLib.
#include <cstring>

#include "util/chartables.h"
#include "util/encoding.h"
#include "util/mbstr.h"
#include "util/memory.h"
#include "util/netlib.h"
#include "util/path.h"
#include "util/str.h"

// ---- Escapes ---------------------------------------------------------------

static bool NeedsEscape(uint8_t byte) { return byte <= 0x20 || strchr("#<>[\\]^`{|}~%", byte); }

char *UrlEscape(const char *s) {
  if (!s || !*s) return nullptr;
  uint32_t length = StrLength(s);
  if (length > (UINT32_MAX - 1) / 3) return nullptr;
  char *escaped = StrAlloc(3 * length);
  if (!escaped) return nullptr;
  char *o = escaped;
  for (const uint8_t *p = reinterpret_cast<const uint8_t *>(s); *p; p++) {
    if (NeedsEscape(*p)) {
      *o++ = '%';
      *o++ = HexDigits[*p >> 4];
      *o++ = HexDigits[*p & 15];
    } else {
      *o++ = (char)*p;
    }
  }
  *o = 0;
  return escaped;
}

// The value of one digit of an escape, read through UpperCaseTable and not
// checked.
static int EscapeDigit(char c) {
  int upper = UpperCaseTable[(uint8_t)c];
  return upper >= 'A' ? upper - 'A' + 10 : upper - '0';
}

// The byte of the escape at p, whose two digits are there but not checked.
static uint8_t EscapeValue(const char *p) {
  return (uint8_t)(EscapeDigit(p[1]) * 16 + EscapeDigit(p[2]));
}

// An escape that comes to byte 0 ("%00", or unchecked digits such as "%/@")
// would end the string early and is kept as it is, and so is a "%" without
// two characters after it.
char *UrlUnescape(const char *s) {
  char *out = StrDuplicate(s);
  if (!out) return nullptr;
  char *o = out;
  for (const char *p = s; *p;) {
    bool escape = p[0] == '%' && p[1] && p[2] && EscapeValue(p) != 0;
    if (escape) {
      *o++ = (char)EscapeValue(p);
      p += 3;
    } else {
      *o++ = *p++;
    }
  }
  *o = 0;
  return out;
}

// Decodes in place only escapes of two real hexadecimal digits, and not
// "%00", which would cut the path short.
void UrlDecodeToPath(char *s) {
  if (!s) return;
  char *o = s;
  for (const char *p = s; *p;) {
    int high, low;
    if (p[0] == '%' && HexDigitValueOf(p[1], &high) && HexDigitValueOf(p[2], &low) &&
        (high || low)) {
      *o++ = (char)(high * 16 + low);
      p += 3;
    } else {
      char c = *p++;
      *o++ = c == '/' ? '\\' : c;
    }
  }
  *o = 0;
}

// ---- Paths and URLs ----------------------------------------------------------

static char SeparatorOf(int kind) {
  return kind == PathKindSlash ? '/' : kind == PathKindColon ? ':' : '\\';
}

// Replaces every separator of the kind by "/", stepping whole characters.
static void ToSlashes(char *s, char separator) {
  for (char *p = s; *p; p += MbCharLength(p, ProcessEncodingId()))
    if (*p == separator) *p = '/';
}

static bool IsAbsoluteFor(const char *s, int kind) {
  if (!s || !*s) return false;
  if (kind == PathKindSlash) return s[0] == '/';
  if (kind == PathKindColon) return strchr(s + 1, ':') != nullptr;
  return PathIsAbsolute(s);
}

// A copy of s with its separators turned to "/" and escaped.
static char *EscapedWithSlashes(const char *s, char separator) {
  char *copy = StrDuplicate(s);
  if (!copy) return nullptr;
  ToSlashes(copy, separator);
  char *escaped = UrlEscape(copy);
  MemFree(copy);
  return escaped;
}

static char *Concat(const char *a, const char *b) {
  char *s = StrAlloc(StrLength(a) + StrLength(b));
  if (s) {
    StrCopy(s, a);
    StrAppend(s, b);
  }
  return s;
}

char *PathToFileUrl(const char *s, int kind) {
  if (!PathIsLocal(s) || PathIsRepositoryUrl(s)) return StrDuplicate(s);
  char *escaped = EscapedWithSlashes(s, SeparatorOf(kind));
  if (!escaped) return nullptr;
  bool slash = kind != PathKindSlash && !PathIsUnc(s);
  char *url = Concat(slash ? "file:///" : "file://", escaped);
  MemFree(escaped);
  return url;
}

char *PathToUrlPath(const char *s, int kind) {
  if (kind == PathKindSlash) return StrDuplicate(s);
  if (!s || !*s) return nullptr;
  char separator = SeparatorOf(kind);
  // By characters: a trail byte 5C of a double-byte character is no separator.
  bool separated = MbStrFindChar(s, separator, 0, ProcessEncodingId()) != nullptr;
  if (!PathIsLocal(s) || PathIsRepositoryUrl(s) || !separated) return StrDuplicate(s);
  if (kind != PathKindColon) return EscapedWithSlashes(s, separator);
  // Colon paths: the leading ":" goes, each further leading ":" is one level up.
  const char *p = s + 1;
  uint32_t ups = 0;
  while (p[ups] == ':') ups++;
  char *tail = EscapedWithSlashes(p + ups, separator);
  char *url = tail ? StrAlloc(3 * ups + StrLength(tail)) : nullptr;
  if (url) {
    for (uint32_t i = 0; i < ups; i++) StrAppend(url, "../");
    StrAppend(url, tail);
  }
  MemFree(tail);
  return url;
}

static bool IsFileUrl(const char *s) { return StrPrefixNoCase(s, "file:"); }

// After "file:" and up to three slashes, a drive letter and ":".
static bool NamesDrive(const char *s) {
  const char *p = s + 5;
  for (int i = 0; i < 3 && *p == '/'; i++) p++;
  return ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) && p[1] == ':';
}

char *FileUrlToPath(const char *url, int kind) {
  if (!url) return nullptr;
  if (!PathIsLocal(url) || PathIsRepositoryUrl(url)) return StrDuplicate(url);
  if (!IsFileUrl(url)) return nullptr;
  const char *p = url + 5;
  if (NamesDrive(url)) {
    for (int i = 0; i < 2 && *p == '/'; i++) p++;
    if (kind != PathKindSlash && *p == '/') p++;
  } else {
    int slashes = 0;
    while (p[slashes] == '/') slashes++;
    bool unc = slashes >= 4 || slashes == 2;  // "//host/..." is a UNC path
    if (slashes) p += slashes - (unc ? 2 : 1);
    kind = unc ? PathKindWindows : PathKindSlash;
  }
  char *path = UrlUnescape(p);
  if (!path) return nullptr;
  char separator = SeparatorOf(kind);
  for (char *q = path; *q; q++)
    if (*q == '/') *q = separator;
  if (!IsAbsoluteFor(path, kind)) path = static_cast<char *>(MemFree(path));
  return path;
}

char *UrlPathToPlatformPath(const char *s) {
  if (!PathIsLocal(s) || !strchr(s, '/')) return StrDuplicate(s);
  char *path = UrlUnescape(s);
  if (path)
    for (char *q = path; *q; q++)
      if (*q == '/') *q = '\\';
  return path;
}

char *PathToUrl(const char *s, int kind) {
  return IsAbsoluteFor(s, kind) ? PathToFileUrl(s, kind) : PathToUrlPath(s, kind);
}

char *UrlToPath(const char *s) {
  return IsFileUrl(s) ? FileUrlToPath(s, PathKindPlatform) : UrlPathToPlatformPath(s);
}

// ---- Network resources ---------------------------------------------------------

int NetLastError(void) {
  int code = NetLibGetLastError();
  return code >= 0 && code <= 19 ? code : NetErrorOther;
}

static bool IsNetworkName(const char *name) { return name && NetLibIsNetFile(name) == 0; }

// Takes a string NetLib handed out: a heap copy in *out, NetLib's released.
static int TakeString(int failed, char *handed, char **out) {
  *out = failed ? nullptr : StrDuplicate(handed);
  NetLibFree(handed);
  return *out ? 0 : 1;
}

int NetStat(const char *name, int directory) {
  if (!IsNetworkName(name)) return 1;
  return NetLibStat(name, directory ? NetLibModeDirectory : 0) ? 1 : 0;
}

int NetOpenToCache(const char *name, char **out, int *error, int directory) {
  *out = nullptr;
  if (error) *error = 0;
  if (!IsNetworkName(name)) return 1;
  char *cache = nullptr;
  int failed = NetLibOpen(name, directory ? NetLibModeDirectory : 0, &cache);
  if (failed) {
    NetLibFree(cache);
    cache = nullptr;
    failed = NetLibQueryCacheForPath(name, &cache);
  }
  if (failed && error) *error = NetLastError();
  return TakeString(failed, cache, out);
}

int NetSave(const char *name) {
  if (!IsNetworkName(name)) return 0;
  return NetLibSave(name, 0) ? 1 : 0;
}

// The shape of the wrappers that hand out one NetLib string.
template <typename Call>
static int NetString(bool allowed, char **out, Call call) {
  *out = nullptr;
  if (!allowed) return 1;
  char *handed = nullptr;
  int failed = call(&handed);
  return TakeString(failed, handed, out);
}

int NetGetCacheFile(const char *name, char **out) {
  return NetString(IsNetworkName(name), out,
                   [&](char **handed) { return NetLibGetCacheFile(name, handed); });
}

int NetCleanUrl(const char *name, char **out) {
  return NetString(IsNetworkName(name), out,
                   [&](char **handed) { return NetLibCleanURL(name, handed); });
}

int NetQueryCacheForUrl(const char *url, char **out) {
  return NetString(url != nullptr, out,
                   [&](char **handed) { return NetLibQueryCacheForURL(url, handed); });
}

int NetQueryCacheForPath(const char *name, char **out) {
  return NetString(IsNetworkName(name), out,
                   [&](char **handed) { return NetLibQueryCacheForPath(name, handed); });
}

int NetAbsoluteUrl(const char *base, const char *relative, char **out) {
  return NetString(IsNetworkName(base) && relative, out,
                   [&](char **handed) { return NetLibGetAbsoluteURL(base, relative, handed); });
}

int NetRelativeUrl(const char *name, const char *base, char **out) {
  return NetString(IsNetworkName(name) && IsNetworkName(base), out,
                   [&](char **handed) { return NetLibGetRelativeURL(name, base, handed); });
}

int NetUploadFolder(const char *name, const char *folder) {
  if (!IsNetworkName(name)) return 0;
  return NetLibUploadFolder(name, folder) ? 1 : 0;
}

int NetPut(const char *name, const char *local) {
  if (!IsNetworkName(name)) return 0;
  return NetLibPut(name, local) ? 1 : 0;
}
