// NetLib, the editor's network and cache library, is not part of this
// system; this is a stand-in with its calling convention. Every function
// answers 0 for success (or yes) and non-zero otherwise, and leaves a code
// for NetLibGetLastError. Strings handed out through an out-argument belong
// to the caller, who releases them with NetLibFree.
//
// A name that begins with a URL scheme of two or more characters followed by
// "://", other than "file", is a network resource (http, https, ftp, dctm
// and the like); every other name is local. There is no network here: every
// fetch, save, put or upload of a network resource fails with
// NetLibErrorOffline, and no resource is ever in the cache. A fresh cache
// file for a new resource can be had, and absolute, relative and clean URLs
// are built from the strings alone.
#pragma once

enum NetLibError {
  NetLibErrorNone = 0,
  NetLibErrorArgument = 1,    // a null name
  NetLibErrorNotNetwork = 2,  // a local name where a network resource is needed
  NetLibErrorNotCached = 3,
  NetLibErrorNoMemory = 4,
  NetLibErrorBadUrl = 5,      // no common scheme and host, or no URL at all
  NetLibErrorCacheFile = 6,   // no fresh cache file could be made
  NetLibErrorOffline = 1001,  // the transfer needs a network that is not there
};

enum { NetLibModeDirectory = 16 };  // mode of NetLibStat and NetLibOpen

int NetLibIsNetFile(const char *name);  // 0 exactly for a network resource
int NetLibStat(const char *name, int mode);
int NetLibOpen(const char *name, int mode, char **cachePath);
int NetLibSave(const char *name, int flags);
int NetLibGetCacheFile(const char *name, char **cachePath);
int NetLibPut(const char *name, const char *localPath);
int NetLibUploadFolder(const char *name, const char *folder);
int NetLibQueryCacheForPath(const char *name, char **cachePath);
int NetLibQueryCacheForURL(const char *url, char **cachePath);
int NetLibGetAbsoluteURL(const char *base, const char *relative, char **url);
int NetLibGetRelativeURL(const char *name, const char *base, char **url);
int NetLibCleanURL(const char *name, char **url);
int NetLibGetLastError(void);
void NetLibFree(void *block);
