// Paths as the plug-in sees them.
#include "host/paths.h"

#include "host/mif.h"
#include "platform/nativepath.h"
#include "util/encoding.h"
#include "util/mbstr.h"
#include "util/memory.h"
#include "util/str.h"

namespace {

// Where the host stands in for Windows on a POSIX system, as Wine does, the
// disk's UTF-8 names become the plug-in's text. On Windows, names are the
// system's own and pass unchanged.
bool NamesConverted() {
  char root[4];
  return PlatformNativePath("Z:\\", root, sizeof root) == 1 && root[0] == '/';
}

}  // namespace

// FrameRoman, the encoding the plug-in sets, needs no converter data.
std::string FmTextFromClient(const std::string &text) {
  if (!NamesConverted() || Utf8IsValid(text.c_str())) return text;  // ASCII, or kept in UTF-8
  if (ProcessEncodingId() == EncodingFrameRoman) return MifFrameRomanToUtf8(text);
  char *converted = ProcessEncodingToUtf8(text.c_str());
  std::string utf8 = converted ? converted : text;
  MemFree(converted);
  return utf8;
}

std::string FmTextToClient(const std::string &utf8) {
  std::string text;
  if (!NamesConverted()) return utf8;
  if (ProcessEncodingId() == EncodingFrameRoman) {
    if (!MifUtf8ToFrameRoman(utf8, &text)) return utf8;
  } else {
    char *converted = Utf8ToProcessEncoding(utf8.c_str());
    text = converted ? converted : "";
    MemFree(converted);
  }
  return Utf8IsValid(text.c_str()) || FmTextFromClient(text) != utf8 ? utf8 : text;
}

std::string FmPathToClient(const char *nativePath) {
  std::string path = nativePath ? nativePath : "";
  if (path.empty() || path[0] != '/') return path;  // only POSIX paths begin so
  for (char &c : path)
    if (c == '/') c = '\\';
  return FmTextToClient("Z:" + path);
}

std::string FmPathToNative(const char *clientPath) {
  std::string utf8 = FmTextFromClient(clientPath ? clientPath : "");
  std::string path(utf8.size() + 1, '\0');
  path.resize(PlatformNativePath(utf8.c_str(), &path[0], (uint32_t)path.size()));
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
