// How the offline host shows paths to the plug-in: Windows-form paths, as
// Wine does, drive Z:\ standing for the POSIX root (/tmp/book/a.fm is
// Z:\tmp\book\a.fm). Paths that are not POSIX paths pass unchanged.
#pragma once

#include <string>

std::string FmPathToClient(const char *nativePath);          // Z:\... from /...
std::string FmPathToNative(const char *clientPath);          // /... from Z:\...; others unchanged
std::string FmPathDirectory(const std::string &clientPath);  // without the last component
std::string FmPathBaseName(const std::string &clientPath);   // the last component
