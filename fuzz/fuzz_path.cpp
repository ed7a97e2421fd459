// Paths, device-independent paths and URLs: every conversion and the
// resolution rules, on a name and a base from the input, in the process
// encoding the input chooses.
//
// Input fields: encoding id, kind, name, base, another name (a component, or
// a URL relative to the base).
//
// Besides running clean under the sanitizers, the conversions must keep
// their word: a device-independent path that PathToDip hands out reads back
// to the same path, resolution is idempotent, and escaping then unescaping a
// URL gives the text back, as does a drive path through a "file:" URL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input.h"
#include "util/encoding.h"
#include "util/memory.h"
#include "util/path.h"
#include "util/str.h"

namespace {

// A path buffer on the heap, so that the sanitizer sees every byte past it,
// holding as much of text as the buffer takes.
std::vector<char> Buffer(const char *text) {
  std::vector<char> buffer(PathBufferSize);
  snprintf(buffer.data(), PathBufferSize, "%s", text);
  return buffer;
}

[[noreturn]] void Fail(const char *what, const char *a, const char *b) {
  fprintf(stderr, "%s\n  [%s]\n  [%s]\n", what, a ? a : "(null)", b ? b : "(null)");
  abort();
}

void Predicates(const char *s) {
  PathIsAbsolute(s);
  PathIsRoot(s);
  PathIsLocal(s);
  PathIsUnc(s);
  PathIsRepositoryUrl(s);
  PathSyntaxOf(s);
  const char *name = PathFileNamePart(s);
  if (name < s || name > s + strlen(s)) Fail("PathFileNamePart: outside the string", s, name);
}

// A device-independent path that PathToDip hands out reads back to a
// platform path whose own device-independent path is the same. (A path of
// nothing but "." components has the empty one, which names no path.)
void CheckDipReadsBack(const Path *path) {
  char *dip = nullptr;
  if (PathToDip(path, nullptr, &dip, nullptr) != 0) return;
  if (*dip && PathIsLocal(dip)) {
    std::vector<char> platform = Buffer("");
    if (DipToPlatformPath(dip, platform.data()) != 0)
      Fail("PathToDip: does not read back", path->platform, dip);
    Path *again = PathFromPlatformString(platform.data());
    char *dip2 = nullptr;
    if (!again || PathToDip(again, nullptr, &dip2, nullptr) != 0 || strcmp(dip, dip2) != 0)
      Fail("PathToDip: reads back as another path", dip, dip2);
    MemFree(dip2);
    PathFree(again);
  }
  MemFree(dip);
}

void PathObject(Path *path, const Path *base) {
  if (!path) return;
  for (int k : {0, 2, 3, 4, 5})  // 1 below
    MemFree(PathToString(path, k));
  MemFree(PathBaseName(path));
  // The device-independent spellings need a path with flag bit 0 clear.
  if (!(path->flags & PathFlagNotDrive)) {
    MemFree(PathToString(path, PathKindDip));
    CheckDipReadsBack(path);
    char *dip = nullptr;
    uint32_t length = 0;
    if (PathToDip(path, base, &dip, &length) == 0 && length != strlen(dip))
      Fail("PathToDip: wrong length", path->platform, dip);
    MemFree(dip);
  }
  // Walking up the parents ends: each is shorter than its child.
  int error = 0;
  size_t length = strlen(path->platform);
  for (Path *parent = PathParent(path, &error); parent;) {
    if (strlen(parent->platform) >= length)
      Fail("PathParent: no shorter", path->platform, parent->platform);
    length = strlen(parent->platform);
    Path *next = PathParent(parent, &error);
    PathFree(parent);
    parent = next;
  }
}

// Resolving a resolved path again changes nothing, unless it holds a "$",
// which expands every time. (A name that NetLib joined to a network base and
// that came back local is a "file:" URL, which path resolution does not
// read: it stays as NetLib gave it.)
void Resolve(const std::string &s, const std::string &base) {
  std::vector<char> resolved = Buffer(s.c_str());
  if (PathResolve(resolved.data(), base.c_str()) != 0) return;
  if (strlen(resolved.data()) >= PathBufferSize)
    Fail("PathResolve: overlong", s.c_str(), resolved.data());
  if (strchr(resolved.data(), '$')) return;
  if (!base.empty() && !PathIsLocal(base.c_str()) && PathIsLocal(resolved.data())) return;
  std::vector<char> again = Buffer(resolved.data());
  if (PathResolve(again.data(), nullptr) != 0 || strcmp(again.data(), resolved.data()) != 0)
    Fail("PathResolve: not idempotent", resolved.data(), again.data());
}

void PathStrings(const std::string &s, const std::string &base, const std::string &other) {
  Resolve(s, base);
  std::vector<char> expanded = Buffer(s.c_str());
  PathExpandVariables(expanded.data());
  std::vector<char> relative = Buffer(s.c_str());
  PathMakeRelative(relative.data(), base.c_str());
  std::vector<char> directory = Buffer(""), name = Buffer("");
  PathSplit(s.c_str(), directory.data(), name.data());
  PathSplit(s.c_str(), nullptr, name.data());
  std::vector<char> joined = Buffer(s.c_str());
  PathAppendComponent(joined.data(), other.c_str(), PathBufferSize);
  std::vector<char> shorter = Buffer(s.c_str());
  PathRemoveLastComponent(shorter.data());
  std::vector<char> platform = Buffer("");
  DipToPlatformPath(s.c_str(), platform.data());
}

bool HasDriveRoot(const std::string &s) {
  bool letter = (s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z');
  return s.size() >= 3 && letter && s[1] == ':' && s[2] == '\\';
}

void Urls(const std::string &s, int kind) {
  const char *text = s.c_str();
  char *escaped = UrlEscape(text);
  char *unescaped = UrlUnescape(escaped);
  if (escaped && strcmp(unescaped, text) != 0)
    Fail("UrlEscape: does not unescape back", text, unescaped);
  MemFree(unescaped);
  MemFree(escaped);
  MemFree(UrlUnescape(text));
  char *decoded = StrDuplicate(text);
  UrlDecodeToPath(decoded);
  MemFree(decoded);
  for (int k : {0, 2, 3, kind}) {
    MemFree(PathToFileUrl(text, k));
    MemFree(PathToUrlPath(text, k));
    MemFree(FileUrlToPath(text, k));
    MemFree(PathToUrl(text, k));
  }
  MemFree(UrlPathToPlatformPath(text));
  MemFree(UrlToPath(text));
  // A local drive path goes to a "file:" URL and comes back as it was.
  if (HasDriveRoot(s) && PathIsLocal(text) && !strchr(text, '/')) {
    char *url = PathToFileUrl(text, PathKindPlatform);
    char *back = FileUrlToPath(url, PathKindPlatform);
    if (!back || strcmp(back, text) != 0) Fail("file: URL: does not come back", text, back);
    MemFree(back);
    MemFree(url);
  }
}

void Network(const std::string &s, const std::string &base) {
  char *out = nullptr;
  NetAbsoluteUrl(base.c_str(), s.c_str(), &out);
  MemFree(out);
  NetRelativeUrl(s.c_str(), base.c_str(), &out);
  MemFree(out);
  NetCleanUrl(s.c_str(), &out);
  MemFree(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  // Variables for "$NAME": short, a UNC root, one that fills most of a path
  // buffer, one that climbs, and an empty one.
  _putenv_s("Q", "C:\\quillon");
  _putenv_s("DOCS", "\\\\server\\docs");
  _putenv_s("LONG", std::string(4000, 'x').c_str());
  _putenv_s("UP", "..\\..");
  setenv("EMPTY", "", 1);  // set, but empty: _putenv_s would remove it, as on Windows
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in = FuzzInputOf(data, size);
  SetEncoding(EncodingRecordName((EncodingId)FuzzChoice(&in, EncodingCount)));
  int kind = (int)FuzzChoice(&in, 6);  // 5 is no kind at all
  std::string s = FuzzText(&in), base = FuzzText(&in), other = FuzzText(&in);

  Predicates(s.c_str());
  PathStrings(s, base, other);
  Urls(s, kind);
  Network(s, base);

  int objectKind = kind % 5;
  Path *baseObject = kind == 5 ? PathFromPlatformString(base.c_str())
                               : PathFromString(base.c_str(), nullptr, objectKind);
  PathObject(baseObject, nullptr);
  Path *made[] = {PathFromString(s.c_str(), baseObject, objectKind),
                  PathFromString(s.c_str(), nullptr, PathKindDip),
                  PathFromStringNear(s.c_str(), baseObject), PathFromDipNear(s.c_str(), baseObject),
                  PathCurrentDirectory(s.c_str())};
  for (Path *path : made) {
    PathObject(path, baseObject);
    PathFree(path);
  }
  PathFree(baseObject);
  return 0;
}
