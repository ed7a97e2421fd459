// Path objects and path strings.
#include "util/path.h"

#include <cstdlib>
#include <cstring>

#include "util/encoding.h"
#include "util/hosterror.h"
#include "util/mbstr.h"
#include "util/memory.h"
#include "util/netlib.h"
#include "util/str.h"

// ---- Characters ------------------------------------------------------------

static uint32_t CharLength(const char *p) { return MbCharLength(p, ProcessEncodingId()); }

static bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

static bool HasDrive(const char *s) { return IsAsciiLetter(s[0]) && s[1] == ':'; }

int IsPathSeparator(int byte) { return byte == '\\' || byte == '/'; }

// The first separator at or after p, or the terminator.
static const char *NextSeparator(const char *p) {
  while (*p && !IsPathSeparator(*p)) p += CharLength(p);
  return p;
}

// Offset of the last character of s[0, end) that is a separator (or, with
// colons, a ":"), or -1.
static int LastSeparator(const char *s, uint32_t end, bool colons) {
  int last = -1;
  for (uint32_t i = 0; i < end && s[i]; i += CharLength(s + i))
    if (IsPathSeparator(s[i]) || (colons && s[i] == ':')) last = (int)i;
  return last;
}

static bool EndsInSeparator(const char *s) {
  uint32_t length = StrLength(s);
  return length && LastSeparator(s, length, false) == (int)length - 1;
}

// Replaces every character `from` by `to`, stepping whole characters.
static void ReplaceChar(char *s, char from, char to) {
  for (char *p = s; *p; p += CharLength(p))
    if (*p == from) *p = to;
}

// Copies s into a path buffer; false when it does not fit.
static bool CopyPath(char *buffer, const char *s) {
  if (StrLength(s) >= PathBufferSize) return false;
  StrCopy(buffer, s);
  return true;
}

// Length of the part of s that ".." never removes: "\\" of a UNC path, a
// drive with its separator, or a leading separator.
static uint32_t RootLength(const char *s) {
  if (s[0] == '\\' && s[1] == '\\') return 2;
  if (HasDrive(s)) return IsPathSeparator(s[2]) ? 3 : 2;
  return IsPathSeparator(s[0]) ? 1 : 0;
}

// ---- Predicates ------------------------------------------------------------

int PathIsRepositoryUrl(const char *s) { return StrPrefix(s, "dctm://"); }

int PathIsLocal(const char *s) { return NetLibIsNetFile(s) != 0; }

int PathIsUnc(const char *s) { return s && s[0] == '\\' && s[1] == '\\'; }

int PathIsAbsolute(const char *s) {
  if (!s || !*s) return 0;
  return HasDrive(s) || IsPathSeparator(s[0]) || PathIsRepositoryUrl(s) || !PathIsLocal(s);
}

int PathIsRoot(const char *s) {
  if (!s) return 0;
  if (IsPathSeparator(s[0])) return s[1] == 0;
  return HasDrive(s) && (s[2] == 0 || (IsPathSeparator(s[2]) && s[3] == 0));
}

char *PathFileNamePart(const char *s) {
  if (!s) return nullptr;
  int last = LastSeparator(s, StrLength(s), true);
  return const_cast<char *>(s + last + 1);
}

// Counts of the separator characters and blanks of s.
struct SeparatorCounts {
  int slashes, backslashes, colons, blanks;
};

static SeparatorCounts CountSeparators(const char *s) {
  SeparatorCounts n = {0, 0, 0, 0};
  for (const char *p = s; *p; p += CharLength(p)) {
    n.slashes += *p == '/';
    n.backslashes += *p == '\\';
    n.colons += *p == ':';
    n.blanks += *p == ' ';
  }
  return n;
}

int PathSyntaxOf(const char *s) {
  if (!s || !*s) return PathKindPlatform;
  if (!PathIsLocal(s)) return PathKindWindows;
  if (s[0] == '<' && s[1] && strchr("rcuhv", s[1]) && s[2] == '>') return PathKindDip;
  if (s[0] == '/' || StrPrefix(s, "./") || StrPrefix(s, "../")) return PathKindSlash;
  SeparatorCounts n = CountSeparators(s);
  if (!n.slashes && !n.backslashes && !n.colons) return PathKindPlatform;
  if (n.slashes) return !n.backslashes && !n.colons && !n.blanks ? PathKindSlash : PathKindColon;
  if ((n.colons == 1 && HasDrive(s)) || (n.backslashes && !n.colons)) return PathKindWindows;
  return PathKindColon;
}

// ---- Components --------------------------------------------------------------

uint32_t PathAppendComponent(char *buffer, const char *component, uint32_t size) {
  if (!buffer) return 0;
  if (*buffer && !EndsInSeparator(buffer)) StrAppendChar(buffer, '\\', size);
  return MbStrAppendN(buffer, component, size, ProcessEncodingId());
}

// Cuts s back to just after the separator (or ":") that precedes its last
// component, never into its root.
static uint32_t RemoveLastComponent(char *s, uint32_t length, uint32_t root) {
  uint32_t end = length;
  if (end > root && LastSeparator(s, end, false) == (int)end - 1) end--;
  int cut = LastSeparator(s, end, true);
  end = cut >= (int)root ? (uint32_t)cut + 1 : root;
  s[end] = 0;
  return end;
}

void PathRemoveLastComponent(char *s) {
  if (s) RemoveLastComponent(s, StrLength(s), RootLength(s));
}

// Whether the last component of out[0, length) is "..".
static bool EndsInUp(const char *out, uint32_t length, uint32_t root) {
  uint32_t end = length > root && IsPathSeparator(out[length - 1]) ? length - 1 : length;
  int before = LastSeparator(out, end, true);
  uint32_t start = before >= (int)root ? (uint32_t)before + 1 : root;
  return end - start == 2 && out[start] == '.' && out[start + 1] == '.';
}

// Normalises s into out (PathBufferSize bytes): runs of separators become
// one, written as the first separator of s (a leading "\\" stays for UNC);
// "." components go, ".." removes the component before it. In a relative
// path a ".." with nothing before it stays.
static int Normalise(const char *s, char *out) {
  const char *first = NextSeparator(s);
  char separator = *first ? *first : '\\';
  uint32_t o = 0;
  const char *p = s;
  if (PathIsUnc(s)) {
    out[o++] = '\\', out[o++] = '\\';
  } else if (HasDrive(s)) {
    out[o++] = *p++, out[o++] = *p++;
    if (IsPathSeparator(*p)) out[o++] = separator;
  } else if (IsPathSeparator(*p)) {
    out[o++] = separator;
  }
  out[o] = 0;
  uint32_t root = o;
  while (IsPathSeparator(*p)) p++;
  while (*p) {
    const char *end = NextSeparator(p);
    uint32_t n = (uint32_t)(end - p);
    bool followed = *end != 0;
    const char *next = end;
    while (IsPathSeparator(*next)) next++;
    bool dot = n == 1 && p[0] == '.', up = n == 2 && p[0] == '.' && p[1] == '.';
    if (up && o > root && !EndsInUp(out, o, root)) {
      o = RemoveLastComponent(out, o, root);
    } else if (!dot && !(up && root > 0)) {
      // A relative path's first component that looks like a drive ("a:b")
      // would read as one: a "." stays before it.
      uint32_t dotted = o == 0 && HasDrive(p) ? 2 : 0;
      if (o + dotted + n + followed >= PathBufferSize) return -1;
      if (dotted) out[o++] = '.', out[o++] = separator;
      memcpy(out + o, p, n);
      o += n;
      if (followed) out[o++] = separator;
      out[o] = 0;
    }
    p = next;
  }
  out[o] = 0;
  return 0;
}

// Joins a relative s to a network base through NetLib; s becomes the result,
// or empty when that fails.
static int ResolveOnNetwork(char *s, const char *base) {
  char joined[PathBufferSize], *url = nullptr;
  bool slash = EndsInSeparator(base);
  if (StrLength(base) + !slash + StrLength(s) >= PathBufferSize) {
    *s = 0;
    return -1;
  }
  StrCopy(joined, base);
  if (!slash) StrAppend(joined, "/");
  ReplaceChar(s, '\\', '/');
  int failed = NetAbsoluteUrl(joined, s, &url) || !CopyPath(s, url);
  MemFree(url);
  if (failed) *s = 0;
  return failed ? -1 : 0;
}

int PathResolve(char *s, const char *base) {
  if (!s) return -1;
  if (!PathIsLocal(s)) return 0;
  bool relative = !PathIsAbsolute(s);
  if (relative && base && *base && !PathIsLocal(base)) return ResolveOnNetwork(s, base);
  PathExpandVariables(s);
  const char *directory = !PathIsAbsolute(s) && base ? base : "";
  if (StrLength(directory) + 1 + StrLength(s) >= PathBufferSize) return -1;
  char joined[PathBufferSize];
  StrCopy(joined, directory);
  PathAppendComponent(joined, s, PathBufferSize);
  return Normalise(joined, s);
}

// "$NAME" up to the next separator becomes the variable's value when it is
// set; a "$" followed by "." is kept unless it starts the path. There is no
// home directory to put for "~", so "~" stays.
//
// Every "$" of one component names the text from it up to the same
// separator, so that text is found and copied once per component, and the
// names of the "$" in it are its tails: a path of "$" costs what a path of
// letters costs.
void PathExpandVariables(char *s) {
  if (!s) return;
  char out[PathBufferSize], names[PathBufferSize];
  const char *namesFrom = nullptr, *end = nullptr;  // names holds [namesFrom, end)
  uint32_t o = 0, namesLength = 0;
  for (const char *p = s; *p && o < PathBufferSize - 1;) {
    const char *value = nullptr;
    if (*p == '$' && !(p > s && p[1] == '.')) {
      if (!end || p >= end) {
        namesFrom = p + 1;
        end = NextSeparator(namesFrom);
        namesLength = (uint32_t)(end - namesFrom);
        if (namesLength >= PathBufferSize) namesLength = 0;  // longer than any path: no name
        memcpy(names, namesFrom, namesLength);
        names[namesLength] = 0;
      }
      uint32_t name = (uint32_t)(p + 1 - namesFrom);
      value = name < namesLength ? getenv(names + name) : nullptr;
    }
    if (value) {
      o += StrCopyN(out + o, value, PathBufferSize - o);
      p = end;
    } else {
      uint32_t length = CharLength(p);
      if (o + length >= PathBufferSize) break;
      memcpy(out + o, p, length);
      o += length;
      p += length;
    }
  }
  out[o] = 0;
  StrCopy(s, out);
}

// ---- Splitting and relative paths ---------------------------------------------

static bool CopyPart(char *buffer, const char *s, uint32_t n) {
  if (!buffer) return true;
  if (n >= PathBufferSize) return false;
  memcpy(buffer, s, n);
  buffer[n] = 0;
  return true;
}

int PathSplit(const char *s, char *directory, char *name) {
  if (directory) *directory = 0;
  if (name) *name = 0;
  if (!s) return -1;
  uint32_t length = StrLength(s), cut;
  if (!PathIsLocal(s)) {
    const char *slash = StrFindLastChar(s, '/');
    cut = slash ? (uint32_t)(slash - s) : 0;
    bool ok = CopyPart(directory, s, cut) && CopyPart(name, s + cut + !!slash, length - cut - !!slash);
    if (ok && name) UrlDecodeToPath(name);
    return ok ? 0 : -1;
  }
  const char *part = PathFileNamePart(s);
  cut = (uint32_t)(part - s);
  uint32_t keep = cut;  // the separator goes unless it ends a root
  if (keep && IsPathSeparator(s[keep - 1]) && keep > RootLength(s)) keep--;
  return CopyPart(directory, s, keep) && CopyPart(name, part, length - cut) ? 0 : -1;
}

// Where each component of a local path begins, after its root.
struct Components {
  uint32_t root;
  uint32_t count;
  uint32_t start[PathBufferSize / 2];
};

static void SplitComponents(const char *s, Components *c) {
  c->root = RootLength(s);
  c->count = 0;
  for (const char *p = s + c->root; *p;) {
    while (IsPathSeparator(*p)) p++;
    if (!*p) break;
    c->start[c->count++] = (uint32_t)(p - s);
    p = NextSeparator(p);
  }
}

static uint32_t ComponentLength(const char *s, const Components *c, uint32_t i) {
  return (uint32_t)(NextSeparator(s + c->start[i]) - (s + c->start[i]));
}

static bool SameText(const char *a, uint32_t aLength, const char *b, uint32_t bLength) {
  return aLength == bLength && MbStrEqualNNoCase(a, b, (int)aLength, ProcessEncodingId());
}

// The relative form of s against a network base, decoded when it is local.
static int MakeRelativeOnNetwork(char *s, const char *base) {
  char *relative = nullptr;
  if (NetRelativeUrl(s, base, &relative)) return -1;
  if (PathIsLocal(relative)) UrlDecodeToPath(relative);
  int result = CopyPath(s, relative) ? 0 : -1;
  MemFree(relative);
  return result;
}

int PathMakeRelative(char *s, const char *base) {
  if (!PathIsAbsolute(s) || !PathIsAbsolute(base)) return -1;
  if (!PathIsLocal(s) || !PathIsLocal(base)) return MakeRelativeOnNetwork(s, base);
  char directory[PathBufferSize];
  if (PathSplit(base, directory, nullptr)) return -1;
  Components from, to;
  SplitComponents(directory, &from);
  SplitComponents(s, &to);
  if (!SameText(directory, from.root, s, to.root)) return -1;
  uint32_t common = 0;
  while (common < from.count && common < to.count &&
         SameText(directory + from.start[common], ComponentLength(directory, &from, common),
                  s + to.start[common], ComponentLength(s, &to, common)))
    common++;
  if (common == 0) {
    if (!HasDrive(s)) return -1;  // nothing in common
    memmove(s, s + 2, StrLength(s) - 1);  // the same drive: it is simply dropped
    return 0;
  }
  char out[PathBufferSize] = "";
  for (uint32_t i = common; i < from.count; i++) {
    if (StrLength(out) + 3 >= PathBufferSize) return -1;
    StrAppend(out, "..\\");
  }
  const char *rest = common < to.count ? s + to.start[common] : "";
  if (!*out && !*rest) rest = ".";
  if (StrLength(out) + StrLength(rest) >= PathBufferSize) return -1;
  StrAppend(out, rest);
  StrCopy(s, out);
  return 0;
}

// ---- Device-independent paths ---------------------------------------------------

// Appends text to out at *o, failing when the buffer would overflow.
static bool Emit(char *out, uint32_t *o, const char *text, uint32_t n) {
  if (*o + n >= PathBufferSize) return false;
  memcpy(out + *o, text, n);
  *o += n;
  out[*o] = 0;
  return true;
}

// Whether a "\" written right after the character p[0, n) would pair with
// it into one double-byte character: the character is a lead byte standing
// alone, and the backslash is a trail byte of the process encoding.
static bool PairsWithBackslash(const char *p, uint32_t n) {
  const EncodingRecord *record = EncodingRecordOf(ProcessEncodingId());
  return n == 1 && record->lead[(uint8_t)*p] && record->trail[(uint8_t)'\\'];
}

// Reads the text after a token up to the next "<" (a backslash makes the
// next character literal) into out; returns where it ended, and whether the
// last character taken is a lead byte that a backslash would pair with.
static const char *TokenText(const char *p, char *out, uint32_t *o, bool *ok, bool *loneLead) {
  *loneLead = false;
  while (*p && *p != '<' && *ok) {
    if (*p == '\\' && p[1]) p++;
    uint32_t n = CharLength(p);
    *ok = Emit(out, o, p, n);
    *loneLead = PairsWithBackslash(p, n);
    p += n;
  }
  return p;
}

// A separator written right after a lone lead byte would pair with it, and
// the path would read back with one component fewer; only the final
// separator, which goes, may follow one.
int DipToPlatformPath(const char *dip, char *out) {
  if (!dip || !*dip || !out) return -1;
  *out = 0;
  if (!PathIsLocal(dip)) return CopyPath(out, dip) ? 0 : -1;
  uint32_t o = 0, paired = UINT32_MAX;  // where the first separator that pairs went
  char previous = 0;  // the letter of the token before
  bool ok = true;
  for (const char *p = dip; *p && ok;) {
    if (p[0] != '<' || !p[1] || !strchr("rvhcu", p[1]) || p[2] != '>') return -1;
    char letter = p[1];
    p += 3;
    uint32_t start = o;
    if (letter == 'h') ok = Emit(out, &o, "\\\\", 2);
    bool loneLead;
    p = TokenText(p, out, &o, &ok, &loneLead);
    bool hasText = o > start + (letter == 'h' ? 2 : 0);
    bool atStart = previous == 0;
    uint32_t separator = o;
    switch (letter) {
      case 'v': ok = ok && atStart && hasText && Emit(out, &o, "\\", 1); break;
      case 'h': ok = ok && atStart && hasText && Emit(out, &o, "\\", 1); break;
      case 'c': ok = ok && hasText && Emit(out, &o, "\\", 1); break;
      case 'r': ok = ok && !hasText && (atStart ? Emit(out, &o, "\\", 1) : previous == 'v'); break;
      case 'u': ok = ok && !hasText && previous != 'r' && previous != 'h' && Emit(out, &o, "..\\", 3);
    }
    if (ok && loneLead && paired == UINT32_MAX) paired = separator;  // only v, h, c have text
    previous = letter;
  }
  if (!ok) return -1;
  if (o > 0 && out[o - 1] == '\\' && !PathIsRoot(out)) out[--o] = 0;  // a root keeps it
  return o && paired >= o ? 0 : -1;
}

// Appends the text of a component or host with every "<" escaped so that it
// reads back; false when an escape would follow a lone lead byte, with which
// it would pair. *loneLead tells whether the text ends in such a byte.
static bool EmitText(char *dip, uint32_t size, const char *p, uint32_t n, bool *loneLead) {
  *loneLead = false;
  for (const char *end = p + n; p < end;) {
    uint32_t length = CharLength(p);
    if (*p == '<') {
      if (*loneLead) return false;
      StrAppendChar(dip, '\\', size);
    }
    StrAppendPart(dip, p, length, size);
    *loneLead = PairsWithBackslash(p, length);
    p += length;
  }
  return true;
}

// Appends one component as "<c>" and its text; ".." is "<u>".
static bool EmitComponent(char *dip, uint32_t size, const char *p, uint32_t n, bool *loneLead) {
  if (n == 2 && p[0] == '.' && p[1] == '.') {
    StrAppendN(dip, "<u>", size);
    *loneLead = false;
    return true;
  }
  StrAppendN(dip, "<c>", size);
  return EmitText(dip, size, p, n, loneLead);
}

// Null when memory runs out or the text cannot be written so that it reads
// back: a separator read back after a text that ends in a lone lead byte
// pairs with it, so such a text must be the last (a path written with "/"
// holds them before its separators); the first component of a relative path
// must not look like a drive; and ".." cannot follow a root or a host.
static char *BuildDip(const char *s) {
  uint32_t size = 3 * StrLength(s) + 8;  // every byte costs at most three
  char *dip = static_cast<char *>(MemAlloc(size, 0));
  if (!dip) return nullptr;
  *dip = 0;
  const char *p = s;
  bool ok = true, loneLead = false;  // the last text ends in a lone lead byte
  if (PathIsUnc(s)) {
    StrAppendN(dip, "<h>", size);
    p += 2;
    const char *end = NextSeparator(p);
    ok = end > p && EmitText(dip, size, p, (uint32_t)(end - p), &loneLead);  // "<h>" needs a name
    p = end;
  } else if (HasDrive(s)) {
    StrAppendN(dip, "<v>", size);
    StrAppendPart(dip, s, 2, size);
    p += 2;
  } else if (IsPathSeparator(*p)) {
    StrAppendN(dip, "<r>", size);
  }
  bool top = *dip && !HasDrive(s);  // after a root or a host, before any component
  while (*p && ok) {
    while (IsPathSeparator(*p)) p++;
    const char *end = NextSeparator(p);
    uint32_t n = (uint32_t)(end - p);
    bool up = n == 2 && p[0] == '.' && p[1] == '.';
    if (n && !(n == 1 && *p == '.')) {
      ok = !loneLead && !(!*dip && HasDrive(p)) && !(up && top) &&
           EmitComponent(dip, size, p, n, &loneLead);
      top = false;
    }
    p = end;
  }
  return ok ? dip : static_cast<char *>(MemFree(dip));
}

int PathToDip(const Path *path, const Path *base, char **out, uint32_t *length) {
  if (!path || path->tag != PathTag || (path->flags & PathFlagNotDrive)) AssertFailed();
  if (base && base->tag != PathTag) AssertFailed();
  if (out) *out = nullptr;
  if (length) *length = 0;
  char work[PathBufferSize];
  if (!out || !CopyPath(work, path->platform)) return -1;
  if (base) PathMakeRelative(work, base->platform);
  *out = PathIsLocal(work) ? BuildDip(work) : StrDuplicate(work);
  if (*out && length) *length = StrLength(*out);
  return *out ? 0 : -1;
}

// ---- Path objects ---------------------------------------------------------------

static uint16_t FlagsOf(const char *s) {
  bool drive = PathIsLocal(s) && s[0] && s[1] == ':' && s[2] == '\\';
  return drive ? PathFlagDrive : PathFlagNotDrive;
}

static bool IsPath(const Path *path) { return path && path->tag == PathTag; }

Path *PathNew(void) {
  Path *path = static_cast<Path *>(MemCalloc(1, sizeof(Path), 0));
  if (path) path->tag = PathTag;
  return path;
}

// A new object holding a copy of s with the given flags.
static Path *PathMake(const char *s, uint16_t flags) {
  Path *path = PathNew();
  if (path) {
    path->flags = flags;
    path->platform = StrDuplicate(s);
  }
  if (path && !path->platform) PathFree(path), path = nullptr;
  return path;
}

Path *PathFromPlatformString(const char *s) { return PathMake(s, 0); }

// Resolves s (a device-independent path when dip is set) against directory
// into buffer; false when that fails or leaves nothing.
static bool ResolveInto(char *buffer, const char *s, bool dip, const char *directory) {
  if (!s || !*s) return false;
  if (dip ? DipToPlatformPath(s, buffer) != 0 : !CopyPath(buffer, s)) return false;
  return PathResolve(buffer, directory) == 0 && *buffer;
}

Path *PathFromString(const char *s, const Path *base, int kind) {
  if (kind < PathKindPlatform || kind > PathKindWindows) FatalError();
  if (kind == PathKindColon || (base && !IsPath(base))) return nullptr;
  char buffer[PathBufferSize];
  if (!ResolveInto(buffer, s, kind == PathKindDip, base ? base->platform : nullptr)) return nullptr;
  return PathMake(buffer, PathFlagDrive);
}

static Path *FromNear(const char *s, bool dip, const Path *base) {
  if (!IsPath(base) || (base->flags & PathFlagNotDrive)) return nullptr;
  char directory[PathBufferSize], buffer[PathBufferSize];
  if (PathSplit(base->platform, directory, nullptr)) return nullptr;
  if (!ResolveInto(buffer, s, dip, directory)) return nullptr;
  return PathMake(buffer, FlagsOf(buffer));
}

Path *PathFromStringNear(const char *s, const Path *base) { return FromNear(s, false, base); }

Path *PathFromDipNear(const char *dip, const Path *base) { return FromNear(dip, true, base); }

char *PathToString(const Path *path, int kind) {
  if (IsPath(path)) {
    if (kind == PathKindPlatform || kind == PathKindWindows) return StrDuplicate(path->platform);
    if (kind == PathKindDip) {
      char *dip = nullptr;
      PathToDip(path, nullptr, &dip, nullptr);
      return dip;
    }
    if (kind == PathKindSlash) {
      char *copy = StrDuplicate(path->platform);
      if (copy) ReplaceChar(copy, '\\', '/');
      return copy;
    }
  }
  HostErrorCode = HostErrorBadPathKind;
  return nullptr;
}

// Copies the object's string without its trailing separators (a root keeps
// its own).
static bool TrimmedCopy(const Path *path, char *buffer) {
  if (!IsPath(path) || !CopyPath(buffer, path->platform)) return false;
  uint32_t length = StrLength(buffer), root = RootLength(buffer);
  while (length > root && LastSeparator(buffer, length, false) == (int)length - 1)
    buffer[--length] = 0;
  return true;
}

char *PathBaseName(const Path *path) {
  char buffer[PathBufferSize];
  if (!TrimmedCopy(path, buffer)) return nullptr;
  return StrDuplicate(PathIsRoot(buffer) ? "" : PathFileNamePart(buffer));
}

// A path with no last component to drop, one that ends in its root (also
// the "\\" of UNC) or in a ":", has no parent: it would be its own.
Path *PathParent(const Path *path, int *error) {
  if (error) *error = 0;
  char buffer[PathBufferSize], directory[PathBufferSize], name[PathBufferSize];
  if (!TrimmedCopy(path, buffer) || PathIsRoot(buffer)) return nullptr;
  if (PathSplit(buffer, directory, name) || !*directory || !*name) return nullptr;
  Path *parent = PathMake(directory, path->flags);
  if (!parent && error) *error = -1;
  return parent;
}

// The working directory, asked for in UTF-16 when the process encoding is
// UTF-8; false when it cannot be had or does not fit.
static bool WorkingDirectory(char *buffer) {
  if (ProcessEncodingId() != EncodingUtf8) return _getcwd(buffer, PathBufferSize) != nullptr;
  WCHAR wide[PathBufferSize];
  if (!_wgetcwd(wide, PathBufferSize)) return false;
  return WideCharToMultiByte(CP_UTF8, 0, wide, -1, buffer, PathBufferSize, nullptr, nullptr) > 0;
}

Path *PathCurrentDirectory(const char *directory) {
  char buffer[PathBufferSize];
  if (directory && *directory) {
    if (!CopyPath(buffer, directory)) return nullptr;
  } else {
    if (!WorkingDirectory(buffer)) return nullptr;
    if (!EndsInSeparator(buffer)) {
      if (StrLength(buffer) + 1 >= PathBufferSize) return nullptr;
      StrAppend(buffer, "\\");
    }
  }
  return PathMake(buffer, FlagsOf(buffer));
}

void PathFree(Path *path) {
  if (!path) return;
  MemFree(path->platform);
  path->tag = 0;  // a stale pointer no longer passes as a path
  MemFree(path);
}

void PathFreeRef(Path **reference) {
  if (!reference) AssertFailed();
  PathFree(*reference);
  *reference = nullptr;
}
