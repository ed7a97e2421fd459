// File paths and URLs: the tagged path object, the spellings the host uses
// for a path (platform, device-independent, forward-slash, "file:" URL),
// resolution against a base directory, and the Net... wrappers around NetLib
// for network resources.
//
// Platform paths are Windows paths in the process encoding ('C:\dir\a.fm',
// UNC '\\srv\share\a.fm') or network URLs. Path strings are worked on in
// buffers of PathBufferSize bytes; a result that would not fit fails rather
// than being cut. Separators are "\" and "/"; double-byte characters are
// walked whole, so a trail byte is never taken for a separator. New strings
// belong to the caller (MemFree); path objects are freed with PathFree.
#pragma once

#include <cstdint>

enum : uint32_t { PathTag = 0x70617468u, PathBufferSize = 4096 };

enum : uint16_t {
  PathFlagNotDrive = 0x0001,  // relative, UNC or a network resource
  PathFlagDrive = 0x0010,     // a local absolute drive path ('X:\...')
};

// The spellings of a path.
enum PathKind : int {
  PathKindPlatform = 0,
  PathKindDip = 1,      // device-independent: "<v>C:<c>dir<c>a.fm"
  PathKindSlash = 2,    // platform path with "/" for "\"
  PathKindColon = 3,    // colon-separated: not supported by the conversions
  PathKindWindows = 4,  // platform path, as 0
};

struct Path {
  uint32_t tag;  // PathTag
  uint16_t flags;
  char *platform;  // owned
};

// ---- Path objects ----------------------------------------------------------
// A base object with a wrong tag makes these return null.

Path *PathNew(void);
Path *PathFromPlatformString(const char *s);
Path *PathFromString(const char *s, const Path *base, int kind);  // other kinds than 0-4: fatal
Path *PathFromStringNear(const char *s, const Path *base);
Path *PathFromDipNear(const char *dip, const Path *base);
char *PathToString(const Path *path, int kind);  // unknown kind: null, HostErrorCode -43
char *PathBaseName(const Path *path);
Path *PathParent(const Path *path, int *error);
Path *PathCurrentDirectory(const char *directory);
void PathFree(Path *path);
void PathFreeRef(Path **reference);  // also clears *reference; a null reference fails

// ---- Path strings ------------------------------------------------------------
// Buffers are PathBufferSize bytes. Results: 0, or -1 on failure.

int PathToDip(const Path *path, const Path *base, char **out, uint32_t *length);
int DipToPlatformPath(const char *dip, char *out);
int PathSplit(const char *s, char *directory, char *name);  // either may be null
int PathResolve(char *s, const char *base);
void PathExpandVariables(char *s);
int PathMakeRelative(char *s, const char *base);
void PathRemoveLastComponent(char *s);
uint32_t PathAppendComponent(char *buffer, const char *component, uint32_t size);
char *PathFileNamePart(const char *s);
int PathIsAbsolute(const char *s);
int PathIsRoot(const char *s);
int PathIsLocal(const char *s);
int PathIsUnc(const char *s);
int PathIsRepositoryUrl(const char *s);
int IsPathSeparator(int byte);
int PathSyntaxOf(const char *s);  // the PathKind a string is written in

// ---- URLs ----------------------------------------------------------------------

char *UrlEscape(const char *s);
char *UrlUnescape(const char *s);
void UrlDecodeToPath(char *s);
char *PathToFileUrl(const char *s, int kind);
char *PathToUrlPath(const char *s, int kind);
char *FileUrlToPath(const char *url, int kind);
char *UrlPathToPlatformPath(const char *s);
char *PathToUrl(const char *s, int kind = PathKindPlatform);
char *UrlToPath(const char *s);

// ---- Network resources -----------------------------------------------------------
// 0 on success and 1 otherwise; on failure the out-string is null and the
// error out-argument, where there is one, receives NetLastError(). Null
// names, and local names where a network resource is needed, fail at once.

enum : int { NetErrorOther = 21 };

int NetLastError(void);  // NetLib's code when it is 0-19, else NetErrorOther
int NetStat(const char *name, int directory);
int NetOpenToCache(const char *name, char **out, int *error, int directory);
int NetSave(const char *name);  // local names: nothing to do, success
int NetGetCacheFile(const char *name, char **out);
int NetCleanUrl(const char *name, char **out);
int NetQueryCacheForUrl(const char *url, char **out);  // local names too
int NetQueryCacheForPath(const char *name, char **out);
int NetAbsoluteUrl(const char *base, const char *relative, char **out);
int NetRelativeUrl(const char *name, const char *base, char **out);
int NetUploadFolder(const char *name, const char *folder);  // local names: success
int NetPut(const char *name, const char *local);            // local names: success
