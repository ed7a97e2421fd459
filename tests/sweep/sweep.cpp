// The fault sweep: every command of the plug-in run once clean, then once
// for each host call it makes with that one call failing (a failure HRESULT,
// the busy answer, a host error), then once for each allocation it makes
// with that one allocation failing; after every run, the rules nothing may
// break whatever fails:
//   - no crash, no leak;
//   - a document open before the command stays open, and its unsaved
//     changes are neither lost nor dropped (still unsaved, or saved whole);
//   - no book file the walk opened is left open, unless its save failed:
//     such a file stays open with its changes for the user to save;
//   - no variable format is deleted or renamed unless the user confirmed;
//   - a file on disk changes only through a complete save: it then holds
//     exactly what that save wrote, and no temporary file stays behind.
//
// The plug-in's code is linked in, as in fuzz_message, so that MemFailAfter
// reaches its allocations. The host holds the count while it works inside a
// call (host/face.cpp): its allocations are the editor's, whose failures
// reach the plug-in as failed calls, which the call sweep covers.
//
// Each run happens in a child process on a fresh copy of the scene: a real
// folder of MIF files that the session reads and writes. A crash or a
// sanitizer report ends the child and is counted against its run, and the
// leak check runs in the child after the session is freed, so a leak is
// pinned to its run. An allocation made with MemFatalFlag stops the process
// by design when it fails (FatalError); such runs are counted apart.
//
//   quillon_sweep [--every K] [--command N]
// --every K runs every Kth injection of each command (the clean runs always).
#include <sanitizer/lsan_interface.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/builder.h"
#include "host/face.h"
#include "host/mifdoc.h"
#include "host/paths.h"
#include "runtime/client.h"
#include "runtime/hostiface.h"
#include "tests/icu_setup.h"
#include "tools/commandids.h"
#include "util/memory.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Files = std::map<std::string, std::string>;  // file name -> bytes

// ---- What is swept -------------------------------------------------------------------------

struct Command {
  int32_t number;
  const char *name;
  bool destructive;  // asks to confirm, then deletes or renames formats
  bool book;
};

const Command kCommands[] = {
    {CommandRename, "Rename Variable Formats", true, false},
    {CommandListUsage, "List Variable Format Usage", false, false},
    {CommandDeleteUnused, "Delete Unused Variable Formats", true, false},
    {CommandCreateKeepList, "Create Variable Format List", false, false},
    {CommandRemoveNonlist, "Remove Non-list Variable Formats", true, false},
    {CommandReport, "Generate Variable Format Report", false, false},
    {CommandCreateRenameTable, "Create Rename Document", false, false},
    {CommandListUsageBook, "List Variable Format Usage (book)", false, true},
    {CommandDeleteUnusedBook, "Delete Unused Variable Formats (book)", true, true},
    {CommandCreateKeepListBook, "Create Variable Format List (book)", false, true},
    {CommandRemoveNonlistBook, "Remove Non-list Variable Formats (book)", true, true},
    {CommandCreateRenameTableBook, "Create Rename Document (book)", false, true},
    {CommandRenameBook, "Rename Variable Formats (book)", true, true},
    {CommandListUsageBookIndividual, "List Variable Format Usage - Individual", false, true},
    {CommandListUsageBookByName, "List Variable Format Usage - By Name", false, true},
    {CommandAbout, "About Quillon...", false, false},
};

enum InjectionKind { InjectNone, InjectHresult, InjectBusy, InjectHostError, InjectAllocation };

const char *const kKindNames[] = {"nothing", "a failure HRESULT", "the busy answer", "a host error",
                                  "an allocation failing"};

struct Injection {
  InjectionKind kind = InjectNone;
  uint32_t index = 0;  // the call, or the allocation, from 0
  int32_t slot = -1;   // the recorded slot of the call
};

std::string Describe(const Injection &in) {
  if (in.kind == InjectNone) return "no injection";
  if (in.kind == InjectAllocation) return "allocation " + std::to_string(in.index) + " failing";
  return "call " + std::to_string(in.index) + " (slot " + std::to_string(in.slot) +
         ") answered with " + kKindNames[in.kind];
}

// ---- The scene -----------------------------------------------------------------------------
// The user's document a.fm, open with an unsaved new format in use ("Draft"),
// the keep list keep.fm and the rename table rename.fm, open; a book of four
// chapters in a group and around it, among them a.fm and keep.fm, open and
// active. Every file is MIF in one real folder.

const char kBook[] = "Manual.book";
const char kUserDocument[] = "a.fm";
const char kUnsavedFormat[] = "Draft";
const Strings kOpenFiles = {kUserDocument, "keep.fm", "rename.fm", kBook};

uint32_t Chapter(FmSession *s, const std::string &path, const Strings &used,
                 const Strings &unused) {
  uint32_t doc = FmBuildDocumentWithoutSystemFormats(s, path.c_str());
  std::string text;
  for (const std::string &f : used) {
    FmBuildVariableFormat(s, doc, f.c_str(), ("def of " + f).c_str());
    text += "{" + f + "} ";
  }
  for (const std::string &f : unused) FmBuildVariableFormat(s, doc, f.c_str(), "spare");
  FmBuildVariableFormat(s, doc, "Page Count", "<$lastpagenum>", true);
  FmBuildParagraph(s, doc, "Body", (text + "{Page Count}").c_str());
  return doc;
}

// The scene's files, made once in a session of its own under the folder.
Files SceneFiles(const std::string &folder) {
  FmSession *s = FmSessionNew(nullptr);
  auto at = [&](const char *name) { return folder + "/" + name; };
  FmBuildClose(s, Chapter(s, at("a.fm"), {"Used"}, {"Unused", "Spare"}));
  FmBuildClose(s, Chapter(s, at("ch1.fm"), {"Used", "Other"}, {"Unused"}));
  FmBuildClose(s, Chapter(s, at("ch2.fm"), {"Other"}, {"Spare", "Old"}));
  FmBuildClose(s, Chapter(s, at("ch3.fm"), {"Old"}, {"Used", "Lone"}));
  uint32_t keep = Chapter(s, at("keep.fm"), {}, {"Spare"});
  FmBuildTable(s, keep, "Format A", {{"Formats to Keep"}, {"Used"}, {"Other"}, {kUnsavedFormat}});
  FmBuildClose(s, keep);
  uint32_t rename = FmBuildDocumentWithoutSystemFormats(s, at("rename.fm").c_str());
  FmBuildTable(s, rename, "Format A",
               {{"Original Name", "New Name"}, {"Unused", "Renamed"}, {"Old", "Older"}});
  FmBuildClose(s, rename);
  uint32_t book = FmBuildBook(s, at(kBook).c_str());
  FmBuildFile(s, book, 0, at("ch1.fm").c_str());
  uint32_t group = FmBuildGroup(s, book, 0, "Part");
  FmBuildFile(s, book, group, at("ch2.fm").c_str());
  FmBuildFile(s, book, group, at("a.fm").c_str());
  FmBuildFile(s, book, 0, at("keep.fm").c_str());
  FmBuildFile(s, book, 0, at("ch3.fm").c_str());
  FmBuildClose(s, book);
  Files files;
  for (const char *name : {"a.fm", "ch1.fm", "ch2.fm", "ch3.fm", "keep.fm", "rename.fm", kBook})
    files[name] = *FmFindFile(s, FmPathToClient(at(name).c_str()).c_str());
  FmSessionFree(s);
  return files;
}

Files ReadFolder(const std::string &folder) {
  Files files;
  std::error_code error;
  for (const fs::directory_entry &e : fs::directory_iterator(folder, error)) {
    std::string bytes;
    if (!FmReadNativeFile(e.path().c_str(), &bytes)) bytes = "<unreadable>";
    files[e.path().filename().string()] = bytes;
  }
  return files;
}

void WriteFolder(const std::string &folder, const Files &files) {
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  for (const auto &[name, bytes] : files)
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// ---- One run, in the child ----------------------------------------------------------------

struct Run {
  std::string folder;
  FmSession *s = nullptr;
  FmHost *host = nullptr;
  std::map<std::string, std::string> saved;  // file name -> the bytes its last save wrote
  Strings broken;                            // "rule: what"
};

void OnEvent(void *context, const FmEvent &e) {
  if (e.type != EventSaved) return;
  Run *run = static_cast<Run *>(context);
  std::string native = FmPathToNative(e.text->c_str());
  std::string bytes;
  if (!FmReadNativeFile(native.c_str(), &bytes)) bytes = "<unreadable>";
  run->saved[fs::path(native).filename().string()] = bytes;
}

void Break(Run *run, const std::string &rule, const std::string &what) {
  run->broken.push_back(rule + ": " + what);
}

std::string NameOf(Run *run, uint32_t doc) {
  std::string name = FmGetString(run->s, 0, doc, FmPropName);
  return name.empty() ? "(untitled)" : FmPathBaseName(name);
}

std::string Joined(const Strings &names) {
  std::string out;
  for (const std::string &n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

bool Has(const Strings &names, const std::string &name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string WrittenBytes(FmSession *s, uint32_t doc) {
  std::string bytes;
  FmMifWriteDocument(
      s, doc,
      [](void *c, const char *data, size_t size) {
        static_cast<std::string *>(c)->append(data, size);
        return 1;
      },
      &bytes);
  return bytes;
}

// What the session looks like before the command.
struct Before {
  std::vector<uint32_t> documents, books;
  std::map<uint32_t, Strings> formats;
  Files files;
  uint32_t user = 0;
};

Before Look(Run *run) {
  Before b;
  b.documents = FmOpenDocuments(run->s);
  b.books = FmOpenBooks(run->s);
  for (uint32_t d : b.documents) b.formats[d] = FmVariableFormatNames(run->s, d);
  b.files = ReadFolder(run->folder);
  b.user = FmActiveDocument(run->s);
  return b;
}

// Whether a file the walk opened may still be open: it holds changes its
// save could not write, or the injection may have failed its save (a save
// call, or an allocation its name needed).
bool MayStayOpen(Run *run, uint32_t doc, const Injection &in) {
  return FmIsModified(run->s, doc) || in.kind == InjectAllocation ||
         in.slot == HostSlot::SaveDocument::number;
}

void CheckDocuments(Run *run, const Before &b, const Command &c, bool confirmed,
                    const Injection &in) {
  std::vector<uint32_t> after = FmOpenDocuments(run->s);
  for (uint32_t d : b.documents) {
    if (std::find(after.begin(), after.end(), d) == after.end())
      Break(run, "a document open before the command was closed", std::to_string(d));
  }
  for (uint32_t d : after) {
    bool before = std::find(b.documents.begin(), b.documents.end(), d) != b.documents.end();
    if (!before && !FmGetString(run->s, 0, d, FmPropName).empty() && !MayStayOpen(run, d, in))
      Break(run, "a book file opened by the walk was left open", NameOf(run, d));
  }
  if (FmOpenBooks(run->s) != b.books) Break(run, "the open books changed", "");
  // The user's unsaved format is in use and on the keep list, so no command
  // takes it; the document is still unsaved, or saved whole.
  uint32_t user = b.user;
  if (std::find(after.begin(), after.end(), user) == after.end()) return;
  Strings formats = FmVariableFormatNames(run->s, user);
  if (!Has(formats, kUnsavedFormat))
    Break(run, "the user's unsaved changes were lost", "no format " + std::string(kUnsavedFormat));
  if (!FmIsModified(run->s, user)) {
    auto saved = run->saved.find(kUserDocument);
    if (saved == run->saved.end() || saved->second != WrittenBytes(run->s, user))
      Break(run, "the user's unsaved changes were lost",
            "a.fm is marked saved but its file does not hold it");
  }
  // Formats change only where a confirmed command works: the active document
  // for a document command, the book's files for a book command, but never
  // the list the command reads (the rename table is no file of the book).
  for (uint32_t d : b.documents) {
    if (std::find(after.begin(), after.end(), d) == after.end()) continue;
    std::string name = NameOf(run, d);
    bool list = name == "rename.fm" || (c.number == CommandRemoveNonlistBook && name == "keep.fm");
    bool target = confirmed && c.destructive && !list && (c.book || d == user);
    if (!target && FmVariableFormatNames(run->s, d) != b.formats.at(d))
      Break(run, "a variable format was deleted or renamed without the user's confirmation",
            name + ": " + Joined(b.formats.at(d)) + " -> " +
                Joined(FmVariableFormatNames(run->s, d)));
  }
}

void CheckFiles(Run *run, const Before &b, bool mayChange) {
  Files after = ReadFolder(run->folder);
  for (const auto &[name, bytes] : after) {
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".saving") == 0) {
      Break(run, "a temporary file was left behind", name);
      continue;
    }
    auto old = b.files.find(name);
    if (old != b.files.end() && old->second == bytes) continue;
    auto saved = run->saved.find(name);
    if (saved == run->saved.end() || saved->second != bytes)
      Break(run, "a file changed other than through a complete save", name);
    else if (!mayChange)
      Break(run, "a file was saved though no change was confirmed", name);
  }
  for (const auto &[name, bytes] : b.files)
    if (!after.count(name)) Break(run, "a file disappeared", name);
}

// The plug-in loaded into a fresh session over a fresh copy of the scene.
void Start(Run *run, const Files &files, bool confirm) {
  WriteFolder(run->folder, files);
  run->s = FmSessionNew(nullptr);
  FmSessionUseDisk(run->s, true, true);
  FmSessionOnEvent(run->s, OnEvent, run);
  run->host = FmHostNew(run->s);
  PropValList registration = {};  // given, so start-up does not read this program's file
  if (F_ApiClientInit(GetModuleHandleA(nullptr), FmHostObject(run->host), nullptr, &registration) !=
      0)
    Break(run, "start-up", "F_ApiClientInit refused the offline host");
  FmHostInitialize(run->host, 1);
  uint32_t id = 0, user = 0, book = 0;
  for (const std::string &name : kOpenFiles) {
    if (FmOpen(run->s, FmPathToClient((run->folder + "/" + name).c_str()).c_str(), &id) != 0)
      Break(run, "start-up", "cannot open " + name + ": " + FmLastOpenError(run->s));
    if (name == kUserDocument) user = id;
    if (name == kBook) book = id;
  }
  FmBuildVariableFormat(run->s, user, kUnsavedFormat, "not yet saved");
  FmBuildParagraph(run->s, user, "Body", ("{" + std::string(kUnsavedFormat) + "}").c_str());
  FmMarkModified(run->s, user);
  FmBuildActivate(run->s, user);
  FmBuildActivate(run->s, book);
  if (!user || !book || FmActiveDocument(run->s) != user)
    Break(run, "start-up", "the user's document or the book is not active");
  FmSetAlertDefault(run->s, confirm ? 0 : 1);
  FmSetChoiceDefault(run->s, confirm ? 2 : -1);  // "All Variable Formats", or cancel
}

// What the child tells the parent: the calls of the run, its allocations,
// and the rules it broke; "end" when it got to its end.
void Report(FILE *out, const Run &run, const std::vector<int32_t> &calls, int allocations) {
  fprintf(out, "calls");
  for (int32_t slot : calls) fprintf(out, " %d", slot);
  fprintf(out, "\nallocations %d\n", allocations);
  for (const std::string &b : run.broken) fprintf(out, "broken %s\n", b.c_str());
}

int pipeForFatal = -1;

// Runs in the child: a failed allocation made with MemFatalFlag stops the
// process by design; the parent is told before it stops.
void FatalAllocation(void) {
  static const char kLine[] = "fatal\n";
  if (write(pipeForFatal, kLine, sizeof kLine - 1) < 0) _exit(3);
}

[[noreturn]] void RunChild(int fd, const std::string &folder, const Files &files, const Command &c,
                           bool confirm, const Injection &in) {
  pipeForFatal = fd;
  MemSetFailureHandler(FatalAllocation);
  FILE *out = fdopen(fd, "w");
  Run run;
  run.folder = folder;
  Start(&run, files, confirm);
  Before before = Look(&run);
  FmHostResetCalls(run.host);
  FmHostRecordCalls(run.host, true);
  if (in.kind == InjectHresult) FmHostFailCall(run.host, in.index, FailHresult, (int32_t)E_FAIL);
  if (in.kind == InjectBusy) FmHostFailCall(run.host, in.index, FailHresult, (int32_t)HostBusy);
  if (in.kind == InjectHostError) FmHostFailCall(run.host, in.index, FailHostError, FmErrBadObject);
  MemFailAfter(in.kind == InjectAllocation ? (int)in.index : INT_MAX);
  FmHostCommand(run.host, c.number);
  int left = MemFailAfter(-1);
  int allocations = in.kind == InjectAllocation ? -1 : INT_MAX - left;
  FmHostClearFailures(run.host);
  std::vector<int32_t> calls = FmHostCalls(run.host);
  if (in.kind != InjectNone && in.kind != InjectAllocation &&
      (calls.size() <= in.index || calls[in.index] != in.slot))
    Break(&run, "the sweep", "the run did not make the recorded call");
  CheckDocuments(&run, before, c, confirm, in);
  CheckFiles(&run, before, confirm && c.destructive);
  FmHostFree(run.host);
  FmSessionFree(run.s);
  std::error_code error;
  fs::remove_all(folder, error);
  if (__lsan_do_recoverable_leak_check()) Break(&run, "it leaked", "see the leak report");
  Report(out, run, calls, allocations);
  fprintf(out, "end\n");
  fclose(out);
  _exit(0);
}

// ---- The parent ---------------------------------------------------------------------------

struct Outcome {
  bool ended = false, fatal = false;
  std::vector<int32_t> calls;
  int allocations = 0;
  Strings broken;
  std::string errors;  // the child's standard error, when it did not end well or broke a rule
};

Outcome RunInChild(const std::string &folder, const Files &files, const Command &c, bool confirm,
                   const Injection &in) {
  int fds[2];
  if (pipe(fds) != 0) abort();
  std::string errors = folder + ".stderr";
  fflush(stdout);
  fflush(stderr);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    FILE *err = freopen(errors.c_str(), "w", stderr);
    (void)err;
    RunChild(fds[1], folder, files, c, confirm, in);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  Outcome o;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "end") o.ended = true;
    if (line == "fatal") o.fatal = true;
    if (line.compare(0, 7, "broken ") == 0) o.broken.push_back(line.substr(7));
    if (line.compare(0, 12, "allocations ") == 0) o.allocations = atoi(line.c_str() + 12);
    if (line.compare(0, 5, "calls") == 0) {
      std::istringstream slots(line.substr(5));
      for (int32_t slot; slots >> slot;) o.calls.push_back(slot);
    }
  }
  bool clean = o.ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!clean || !o.broken.empty()) {
    std::ifstream in(errors);
    std::stringstream all;
    all << in.rdbuf();
    o.errors = all.str();
  }
  std::error_code error;
  fs::remove(errors, error);
  fs::remove_all(folder, error);
  if (!clean && !o.fatal) {
    o.broken.push_back(std::string("it crashed: ") +
                       (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                            : "exit " + std::to_string(WEXITSTATUS(status))));
  }
  return o;
}

struct Totals {
  long runs = 0, injected = 0, fatal = 0, broken = 0;
};

struct Options {
  long every = 1;
  int32_t command = -1;
};

// One command with one answer to its confirmation: the clean run, then
// every injection (or every Kth).
Totals Sweep(const std::string &folder, const Files &files, const Command &c, bool confirm,
             const Options &options, Strings *failures, std::string *firstErrors) {
  Totals t;
  std::string label = std::to_string(c.number) + " " + c.name + (confirm ? "" : ", cancelled");
  auto count = [&](const Injection &in, const Outcome &o) {
    t.runs++;
    if (in.kind != InjectNone) t.injected++;
    if (o.fatal) t.fatal++;
    if (o.broken.empty()) return;
    t.broken++;
    for (const std::string &b : o.broken)
      failures->push_back("command " + label + ", " + Describe(in) + ": " + b);
    if (firstErrors->empty()) *firstErrors = o.errors;
  };
  Outcome clean = RunInChild(folder, files, c, confirm, Injection());
  count(Injection(), clean);
  std::vector<Injection> plan;
  for (uint32_t i = 0; i < clean.calls.size(); i++)
    for (InjectionKind kind : {InjectHresult, InjectBusy, InjectHostError})
      plan.push_back(Injection{kind, i, clean.calls[i]});
  for (int k = 0; k <= clean.allocations; k++)
    plan.push_back(Injection{InjectAllocation, (uint32_t)k, -1});
  for (size_t i = 0; i < plan.size(); i++)
    if ((long)i % options.every == 0)
      count(plan[i], RunInChild(folder, files, c, confirm, plan[i]));
  printf(
      "%-58s calls %4zu  allocations %5d  runs %5ld  injected %5ld  fatal stops %4ld  broken %ld\n",
      label.c_str(), clean.calls.size(), clean.allocations, t.runs, t.injected, t.fatal, t.broken);
  fflush(stdout);
  return t;
}

bool ParseOptions(int argc, char **argv, Options *o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--every" && i + 1 < argc)
      o->every = std::max(1L, atol(argv[++i]));
    else if (a == "--command" && i + 1 < argc)
      o->command = atoi(argv[++i]);
    else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr, "usage: quillon_sweep [--every K] [--command N]\n");
    return 2;
  }
  _putenv_s("LC_ALL", "en_US.UTF-8");
  UseBuiltIcuData();
  std::string folder =
      (fs::temp_directory_path() / ("quillon-sweep-" + std::to_string(getpid()))).string();
  Files files = SceneFiles(folder);
  auto started = std::chrono::steady_clock::now();
  Totals all;
  Strings failures;
  std::string firstErrors;
  for (const Command &c : kCommands) {
    if (options.command >= 0 && c.number != options.command) continue;
    for (bool confirm : {true, false}) {
      if (!confirm && !c.destructive) continue;
      Totals t = Sweep(folder, files, c, confirm, options, &failures, &firstErrors);
      all.runs += t.runs;
      all.injected += t.injected;
      all.fatal += t.fatal;
      all.broken += t.broken;
    }
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  printf(
      "total: runs %ld, failures injected %ld, fatal stops %ld, runs that broke a rule %ld "
      "(%.0f s%s)\n",
      all.runs, all.injected, all.fatal, all.broken, seconds,
      options.every > 1 ? (", one injection in " + std::to_string(options.every)).c_str() : "");
  for (size_t i = 0; i < failures.size() && i < 200; i++)
    printf("BROKEN %s\n", failures[i].c_str());
  if (!firstErrors.empty())
    printf("standard error of the first broken run:\n%s", firstErrors.c_str());
  return all.broken ? 1 : 0;
}
