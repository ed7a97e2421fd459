// The runner's command line: the options read from it, and the --run labels
// resolved against the menus the plug-in built, with the nearest labels
// suggested for one that is not there. Nothing here prints: failures come
// back as the words the runner says and the exit status it gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FmSession;

extern const char kUsage[];  // what --help shows

// One --run or --message, in the order given.
struct Step {
  bool message;
  std::string text;
  int32_t command;  // --run: the command the label names, once the menus are there
};

struct Options {
  std::string plugin = QUILLON_DEFAULT_PLUGIN;
  std::string hostDirectory = QUILLON_HOST_DIRECTORY;
  std::vector<std::string> files;
  std::vector<Step> steps;
  int32_t alertAnswer = 0;
  int32_t choice = 0;
  std::string out;  // --out: the folder for output documents
  bool menus = true;
  bool write = false;
  bool json = false;
  bool check = false;
  bool version = false;
};

// 0 to go on, -1 when --help was asked for (the caller shows kUsage and
// exits 0), otherwise the exit status with *error saying why.
int ParseOptions(int argc, char **argv, Options *options, std::string *error);

// The command a --run label names: "book:" before it picks the book
// window's menu, which is otherwise searched after the document window's;
// -1 when no menu has it.
int32_t CommandOfLabel(FmSession *session, std::string label);
// "; did you mean "A" or "B"?": the labels nearest to the one given, or why
// there are none.
std::string Suggestion(FmSession *session, const std::string &label);
// Finds the command of every --run and makes sure messages are taken; 0, or
// 4 with *error saying why, before anything runs.
int ResolveSteps(FmSession *session, std::vector<Step> *steps, std::string *error);

// Model text is in the process encoding; the terminal takes UTF-8.
std::string Utf8(const std::string &text);
