// The NetLib stand-in: URL strings, and a network that is never there.
#include "util/netlib.h"

#include <cstring>

#include "platform/win32.h"
#include "util/memory.h"
#include "util/str.h"

static int lastError;

// The result of every function: 0, or 1 with the code kept.
static int Outcome(int error) {
  lastError = error;
  return error ? 1 : 0;
}

static bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

static bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Length of "scheme:" when s begins with a scheme of two or more characters
// and "://", else 0.
static size_t SchemeLength(const char *s) {
  if (!s || !IsAsciiLetter(s[0])) return 0;
  size_t n = 1;
  while (IsSchemeChar(s[n])) n++;
  return n >= 2 && strncmp(s + n, "://", 3) == 0 ? n + 1 : 0;
}

static bool IsNetwork(const char *s) {
  size_t scheme = SchemeLength(s);
  return scheme && !(scheme == 5 && StrPrefixNoCase(s, "file:"));
}

// End of "scheme://authority": the first "/", "?" or "#" after it.
static size_t AuthorityEnd(const char *url) {
  size_t scheme = SchemeLength(url);
  if (!scheme) return 0;
  size_t i = scheme + 2;
  while (url[i] && url[i] != '/' && url[i] != '?' && url[i] != '#') i++;
  return i;
}

// End of the path that begins at url + from: the query or fragment, or the end.
static size_t PathEnd(const char *url, size_t from) { return from + strcspn(url + from, "?#"); }

// A new string of the three pieces, the first two of the given lengths.
static char *Join(const char *a, size_t aLength, const char *b, size_t bLength, const char *c) {
  size_t cLength = strlen(c);
  char *s = static_cast<char *>(MemAlloc((uint32_t)(aLength + bLength + cLength + 1), 0));
  if (!s) return nullptr;
  memcpy(s, a, aLength);
  memcpy(s + aLength, b, bLength);
  memcpy(s + aLength + bLength, c, cLength + 1);
  return s;
}

static bool Rest(const char *p, const char *end, const char *text) {
  size_t n = strlen(text);
  return (size_t)(end - p) == n && memcmp(p, text, n) == 0;
}

static bool Starts(const char *p, const char *end, const char *text) {
  size_t n = strlen(text);
  return (size_t)(end - p) >= n && memcmp(p, text, n) == 0;
}

// Drops the last segment written to out, with the "/" before it.
static size_t DropSegment(const char *out, size_t n) {
  while (n > 0 && out[--n] != '/') {
  }
  return n;
}

// The path from begin to end without its "." and ".." segments, written to
// out (room for end - begin + 1 bytes), by the merge rules of URL resolution.
static size_t RemoveDotSegments(const char *p, const char *end, char *out) {
  size_t n = 0;
  while (p < end) {
    if (Starts(p, end, "../")) p += 3;
    else if (Starts(p, end, "./") || Starts(p, end, "/./")) p += 2;
    else if (Rest(p, end, "/.")) p = end, out[n++] = '/';
    else if (Starts(p, end, "/../")) p += 3, n = DropSegment(out, n);
    else if (Rest(p, end, "/..")) p = end, n = DropSegment(out, n), out[n++] = '/';
    else if (Rest(p, end, ".") || Rest(p, end, "..")) p = end;
    else {
      do out[n++] = *p++;
      while (p < end && *p != '/');
    }
  }
  out[n] = 0;
  return n;
}

// The URL with its path cleaned of dot segments, as a new string.
static char *WithoutDotSegments(const char *url) {
  size_t from = AuthorityEnd(url), to = PathEnd(url, from);
  char *path = static_cast<char *>(MemAlloc((uint32_t)(to - from + 1), 0));
  if (!path) return nullptr;
  RemoveDotSegments(url + from, url + to, path);
  char *clean = Join(url, from, path, strlen(path), url + to);
  MemFree(path);
  return clean;
}

// Hands a built string out, or reports that memory ran out.
static int Deliver(char *built, char **out) {
  *out = built;
  return Outcome(built ? NetLibErrorNone : NetLibErrorNoMemory);
}

// Checks the common arguments: a name, and where needed a network resource.
// The out-string, if any, is cleared first.
static int Refuse(const char *name, bool needsNetwork, char **out = nullptr) {
  if (out) *out = nullptr;
  if (!name) return NetLibErrorArgument;
  return needsNetwork && !IsNetwork(name) ? NetLibErrorNotNetwork : NetLibErrorNone;
}

// The transfers: refused for local names, failing for network ones.
static int Transfer(const char *name, char **out = nullptr) {
  int refused = Refuse(name, true, out);
  return Outcome(refused ? refused : NetLibErrorOffline);
}

int NetLibIsNetFile(const char *name) { return IsNetwork(name) ? 0 : 1; }
int NetLibStat(const char *name, int) { return Transfer(name); }
int NetLibOpen(const char *name, int, char **cachePath) { return Transfer(name, cachePath); }
int NetLibSave(const char *name, int) { return Transfer(name); }
int NetLibPut(const char *name, const char *) { return Transfer(name); }
int NetLibUploadFolder(const char *name, const char *) { return Transfer(name); }

int NetLibQueryCacheForPath(const char *name, char **cachePath) {
  int refused = Refuse(name, true, cachePath);
  return Outcome(refused ? refused : NetLibErrorNotCached);
}

int NetLibQueryCacheForURL(const char *url, char **cachePath) {
  int refused = Refuse(url, false, cachePath);
  return Outcome(refused ? refused : NetLibErrorNotCached);
}

// A new empty file in the temporary directory stands for the new resource.
int NetLibGetCacheFile(const char *name, char **cachePath) {
  int refused = Refuse(name, true, cachePath);
  if (refused) return Outcome(refused);
  char directory[MAX_PATH], file[MAX_PATH];
  DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length >= sizeof directory || !GetTempFileNameA(directory, "NLC", 0, file))
    return Outcome(NetLibErrorCacheFile);
  return Deliver(StrDuplicate(file), cachePath);
}

int NetLibGetAbsoluteURL(const char *base, const char *relative, char **url) {
  int refused = Refuse(base, true, url);
  if (refused || !relative) return Outcome(refused ? refused : NetLibErrorArgument);
  if (SchemeLength(relative)) return Deliver(WithoutDotSegments(relative), url);
  size_t authority = AuthorityEnd(base), path = PathEnd(base, authority);
  size_t keep;  // how much of base stays in front of relative
  const char *separator = "";
  if (relative[0] == '/' && relative[1] == '/') keep = SchemeLength(base);
  else if (relative[0] == '/') keep = authority;
  else if (relative[0] == '#') keep = strcspn(base, "#");
  else if (relative[0] == '?' || relative[0] == 0) keep = path;
  else if (path == authority) keep = authority, separator = "/";
  else for (keep = path; base[keep - 1] != '/'; keep--) {}
  char *joined = Join(base, keep, separator, strlen(separator), relative);
  char *built = joined ? WithoutDotSegments(joined) : nullptr;
  MemFree(joined);
  return Deliver(built, url);
}

// Both on the same scheme and host: as many "../" as the base's directory
// has segments below the common part, then the rest of name.
int NetLibGetRelativeURL(const char *name, const char *base, char **url) {
  int refused = Refuse(name, true, url);
  if (!refused) refused = Refuse(base, true);
  if (refused) return Outcome(refused);
  size_t authority = AuthorityEnd(name);
  if (AuthorityEnd(base) != authority || !StrEqualNNoCase(name, base, (int)authority))
    return Outcome(NetLibErrorBadUrl);
  const char *path = name + authority, *basePath = base + authority;
  size_t common = 0;  // just after the last "/" the two have in common
  for (size_t i = 0; path[i] && path[i] == basePath[i] && !strchr("?#", path[i]); i++)
    if (path[i] == '/') common = i + 1;
  size_t ups = 0;
  for (const char *p = basePath + common; *p && !strchr("?#", *p); p++) ups += *p == '/';
  const char *rest = path[common] || ups ? path + common : "./";
  char *built = static_cast<char *>(MemAlloc((uint32_t)(3 * ups + strlen(rest) + 1), 0));
  if (built) {
    for (size_t i = 0; i < ups; i++) memcpy(built + 3 * i, "../", 3);
    strcpy(built + 3 * ups, rest);
  }
  return Deliver(built, url);
}

// Scheme and host in lower case, the path without dot segments.
int NetLibCleanURL(const char *name, char **url) {
  int refused = Refuse(name, true, url);
  if (refused) return Outcome(refused);
  char *clean = WithoutDotSegments(name);
  for (size_t i = 0, end = clean ? AuthorityEnd(clean) : 0; i < end; i++)
    if (clean[i] >= 'A' && clean[i] <= 'Z') clean[i] = (char)(clean[i] - 'A' + 'a');
  return Deliver(clean, url);
}

int NetLibGetLastError(void) { return lastError; }

void NetLibFree(void *block) { MemFree(block); }
