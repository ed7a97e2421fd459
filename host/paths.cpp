// Paths as the plug-in sees them.
#include "host/paths.h"

#include "platform/nativepath.h"
#include "util/str.h"

std::string FmPathToClient(const char *nativePath) {
  std::string path = nativePath ? nativePath : "";
  if (path.empty() || path[0] != '/') return path;  // only POSIX paths begin so
  for (char &c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

std::string FmPathToNative(const char *clientPath) {
  std::string path(StrLength(clientPath) + 1, '\0');
  path.resize(PlatformNativePath(clientPath, &path[0], (uint32_t)path.size()));
  return path;
}

std::string FmPathDirectory(const std::string &clientPath) {
  size_t end = clientPath.find_last_of("\\/");
  return end == std::string::npos ? std::string() : clientPath.substr(0, end);
}

std::string FmPathBaseName(const std::string &clientPath) {
  size_t end = clientPath.find_last_of("\\/");
  return end == std::string::npos ? clientPath : clientPath.substr(end + 1);
}
