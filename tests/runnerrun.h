// quillon-run run from a test as a user runs it from a shell, and a private
// folder of files for it to work on.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

// Runs the runner; `redirect` says where its standard error goes (by
// default into the output).
inline Outcome RunRunner(const std::string &arguments, const std::string &redirect = "2>&1") {
  std::string command = std::string(QUILLON_RUNNER) + " " + arguments + " " + redirect;
  FILE *pipe = popen(command.c_str(), "r");
  Outcome run{-1, std::string()};
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder named after the running test, made empty and removed at the end;
// `tag` tells apart the folders of one test.
struct Files {
  std::string dir;
  explicit Files(const std::string &tag = "")
      : dir(testing::TempDir() + "quillon-mifrun-" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + tag + "/") {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Files() { std::filesystem::remove_all(dir); }
  std::string Put(const std::string &name, const std::string &bytes) {
    std::ofstream(dir + name, std::ios::binary) << bytes;
    return dir + name;
  }
  std::string Get(const std::string &name) { return Slurp(dir + name); }
};
