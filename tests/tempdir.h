// A private temporary directory for tests that touch real files: made fresh,
// named in TMP for the code under test, and removed with all it holds.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/nativepath.h"
#include "platform/win32.h"

// Makes a directory with a fresh random name under the system temporary directory and points TMP
// at it for the object's lifetime. The destructor deletes the directory with everything in it and
// puts TMP back.
class TempDirectory {
 public:
  TempDirectory() {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    std::random_device random;
    // Up to 100 random names are tried. create_directory returns false for a name that already
    // exists, so the loop only stops on a directory this object made. If every try fails, native_
    // stays empty and TMP is set to an empty value.
    for (int attempt = 0; attempt < 100 && native_.empty(); attempt++) {
      fs::path candidate = base / ("quillon-test-" + std::to_string(random()));
      if (fs::create_directory(candidate, error)) native_ = candidate.string();
    }
    // Whether TMP existed is kept apart from its text, so the destructor can tell an unset TMP
    // from one that held a value.
    const char *old = getenv("TMP");
    hadTmp_ = old != nullptr;
    if (old) oldTmp_ = old;
    _putenv_s("TMP", native_.c_str());
  }
  ~TempDirectory() {
    std::error_code error;
    // The error_code overload reports failures instead of throwing them out of the destructor, and
    // they are ignored here.
    std::filesystem::remove_all(native_, error);
    _putenv_s("TMP", hadTmp_ ? oldTmp_.c_str() : "");
  }
  // Copying is deleted so that exactly one object removes the directory and restores TMP.
  TempDirectory(const TempDirectory &) = delete;
  TempDirectory &operator=(const TempDirectory &) = delete;

  // The path in the platform's own form: "/tmp/quillon-test-123/<name>".
  std::string Native(const std::string &name = "") const {
    // With an empty name the result is the directory itself, with no trailing separator;
    // Native("a.fm") gives native_ followed by the separator and "a.fm".
    return name.empty() ? native_ : native_ + kSeparator + name;
  }
  // The same in Windows form: "Z:\tmp\quillon-test-123\<name>".
  std::string Windows(const std::string &name = "") const {
    std::string native = Native(name);
    // The buffer is three bytes longer than the native path, which covers the drive prefix shown
    // in the example above. The string is then cut to the length PlatformWindowsPath returns.
    std::string path(native.size() + 3, '\0');
    path.resize(PlatformWindowsPath(native.c_str(), &path[0], (uint32_t)path.size()));
    return path;
  }
  bool Exists(const std::string &name) const {
    std::error_code error;
    return std::filesystem::exists(Native(name), error);
  }
  long SizeOf(const std::string &name) const {
    std::error_code error;
    auto size = std::filesystem::file_size(Native(name), error);
    // A missing file or a directory makes file_size fail, and both come back as -1.
    return error ? -1 : (long)size;
  }
  int Count() const {
    std::error_code error;
    int n = 0;
    // Only the directory's own entries are counted, not what lies inside subdirectories; an error
    // while opening or stepping ends the count with what it has.
    for (auto it = std::filesystem::directory_iterator(native_, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
      n++;
    return n;
  }

 private:
  static constexpr char kSeparator = std::filesystem::path::preferred_separator;

  std::string native_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};
