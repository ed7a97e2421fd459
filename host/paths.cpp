// Paths as the plug-in sees them.
#include "host/paths.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string FmPathToClient(const char *nativePath) {
  std::string path = nativePath ? nativePath : "";
  if (path.empty() || path[0] != '/') return path;  // only POSIX paths begin so
  for (char &c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

std::string FmPathToNative(const char *clientPath) {
  std::string path = clientPath ? clientPath : "";
  if (path.size() < 3 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':' ||
      !IsSeparator(path[2]))
    return path;
  path.erase(0, 2);
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string FmPathDirectory(const std::string &clientPath) {
  size_t end = clientPath.find_last_of("\\/");
  return end == std::string::npos ? std::string() : clientPath.substr(0, end);
}
