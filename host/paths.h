// How the offline host shows paths to the plug-in: Windows-form paths, as
// Wine does, drive Z:\ standing for the POSIX root (/tmp/book/a.fm is
// Z:\tmp\book\a.fm), in the plug-in's text encoding, as FrameMaker hands
// paths to a client (the disk's UTF-8 Café.fm reaches it in FrameRoman).
// Paths that are not POSIX paths keep their form, and on Windows their bytes.
#pragma once

#include <string>

std::string FmPathToClient(const char *nativePath);          // Z:\... from /...
std::string FmPathToNative(const char *clientPath);          // /... from Z:\...; others unchanged
std::string FmPathDirectory(const std::string &clientPath);  // without the last component
std::string FmPathBaseName(const std::string &clientPath);   // the last component

// A name's UTF-8 (from the disk or a MIF file) in the plug-in's encoding,
// and back. A name the encoding cannot hold, or whose converted bytes would
// read as UTF-8 again, stays UTF-8, so that every name comes back the same.
std::string FmTextToClient(const std::string &utf8);
std::string FmTextFromClient(const std::string &text);
