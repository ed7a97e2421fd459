// A private temporary directory for tests that touch real files: made fresh,
// named in TMP for the code under test, and removed with all it holds.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/quillon-test-XXXXXX";
    native_ = mkdtemp(pattern) ? pattern : "";
    const char *old = getenv("TMP");
    hadTmp_ = old != nullptr;
    if (old) oldTmp_ = old;
    setenv("TMP", native_.c_str(), 1);
  }
  ~TempDirectory() {
    Remove(native_);
    if (hadTmp_) setenv("TMP", oldTmp_.c_str(), 1);
    else unsetenv("TMP");
  }
  TempDirectory(const TempDirectory &) = delete;
  TempDirectory &operator=(const TempDirectory &) = delete;

  // "/tmp/quillon-test-abc123/<name>"
  std::string Native(const std::string &name = "") const {
    return name.empty() ? native_ : native_ + "/" + name;
  }
  // "Z:\tmp\quillon-test-abc123\<name>"
  std::string Windows(const std::string &name = "") const {
    std::string path = "Z:" + Native(name);
    for (char &c : path)
      if (c == '/') c = '\\';
    return path;
  }
  bool Exists(const std::string &name) const {
    struct stat info;
    return stat(Native(name).c_str(), &info) == 0;
  }
  long SizeOf(const std::string &name) const {
    struct stat info;
    return stat(Native(name).c_str(), &info) == 0 ? (long)info.st_size : -1;
  }
  int Count() const {
    int n = 0;
    if (DIR *dir = opendir(native_.c_str())) {
      while (dirent *entry = readdir(dir)) n += entry->d_name[0] != '.';
      closedir(dir);
    }
    return n;
  }

 private:
  static void Remove(const std::string &path) {
    if (DIR *dir = opendir(path.c_str())) {
      while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") Remove(path + "/" + name);
      }
      closedir(dir);
      rmdir(path.c_str());
    } else {
      unlink(path.c_str());
    }
  }

  std::string native_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};
