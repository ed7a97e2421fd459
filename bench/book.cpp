// Every command of the plug-in on a generated MIF book read from disk, as
// the runner runs them: the offline host's session reads the real disk and
// its saves go to the disk (each chapter's .mif, through a temporary file).
// The book has N chapters (each about 200 KB: body text, tables, master
// pages with running headers as variables; 60 variable formats of which 20
// are FrameMaker's own, about 400 variables; user format names shared
// across chapters, one used only in its own chapter, some defined and never
// used). Confirmations are answered OK. The keep list that Remove Non-list
// reads is made beforehand of the formats the first chapter uses, and the
// rename table of the same names (with no new names, so Rename changes
// nothing but still saves every chapter); the commands that make such lists
// are measured making them of all formats, so that the book forms walk it.
//
// Each run is a child process on a fresh copy of the book, so that a command
// that saves meets the files as generated and its memory is its own. The
// document commands run on the first chapter, open before the command; the
// book commands on the book. Each run is set against its floor, measured in
// the same run: opening every file the command works on into the host's
// model once (and saving and closing it, for a command that saves), the
// files the command needs open beforehand left open as they are for it.
// "cpu_ms" is the process time of the command alone; "ratio" is it over
// the floor's; "walks_ratio" is it over the floor of the walks the command
// makes (deleting unused formats reads the whole book once before the walk
// that saves); "opens_max"/"opens_min" the visits of a chapter, from the
// status lines that name one; "peak_mb" is VmHWM of the child, reset before
// the command, so the peak resident size while the command ran ("grew_MB" in
// the summary: that peak above the resident size at the start); "table_mb" is
// what the host's table of live objects grew by in the command (less than
// 0 when it ends with fewer).
// The floor and the command run in turn three times; the least processor
// time of each counts, as the machine is shared.
//
// Usage: bench_book [--chapters=50,500] [benchmark flags]
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/model.h"
#include "host/paths.h"
#include "inprocess.h"
#include "runtime/callbacks.h"
#include "tools/commandids.h"

namespace {

namespace fs = std::filesystem;

// FrameMaker's own format names, the first 20 of its set.
const char *const kSystemNames[20] = {
    "Page Count", "Current Page #", "Current Date (Long)", "Current Date (Short)",
    "Modification Date (Long)", "Modification Date (Short)", "Creation Date (Long)",
    "Creation Date (Short)", "Filename (Long)", "Filename (Short)", "Running H/F 1",
    "Running H/F 2", "Running H/F 3", "Running H/F 4", "Table Continuation", "Table Sheet",
    "Volume Number", "Chapter Number", "Section Number", "Chapter Title Name"};
const int kUserFormats = 40, kSharedNames = 80, kVariables = 400;
const size_t kChapterSize = 200u << 10;

// The chapter's user formats: 39 of a pool of names shared across the
// book, which shift from chapter to chapter, and one of its own. The last
// ten before it are defined and never used.
std::string UserName(int chapter, int k) {
  if (k == kUserFormats - 1) return "Only in " + std::to_string(chapter);
  return "Product " + std::to_string((chapter + k) % kSharedNames);
}

std::string UsedName(int chapter, int n) {
  return UserName(chapter, n % 30 == 29 ? kUserFormats - 1 : n % 30);
}

std::string Var(const std::string &name) {
  return "   <Variable \n    <VariableName `" + name + "'>\n   > # end of Variable\n";
}

std::string Para(const char *tag, const std::string &lines) {
  return " <Para \n  <PgfTag `" + std::string(tag) + "'>\n" + lines + " > # end of Para\n";
}

// A body line with the next variable (a user format in use, or now and then
// a system one).
std::string BodyLine(int chapter, int n) {
  std::string name = n % 8 == 7 ? kSystemNames[n % 20] : UsedName(chapter, n);
  return "  <ParaLine \n   <String `The tables below list what the book and its chapters "
         "hold, with the values that the variables give: '>\n" +
         Var(name) + "   <String ` and more text to follow.'>\n  > # end of ParaLine\n";
}

std::string Cell(const std::string &content) {
  return "     <Cell \n      <CellContent \n       <Para \n        <PgfTag `CellBody'>\n"
         "        <ParaLine \n" + content +
         "        > # end of ParaLine\n       > # end of Para\n      > # end of CellContent\n"
         "     > # end of Cell\n";
}

std::string Table(int chapter, int id, int *variables) {
  std::string t = " <Tbl \n  <TblID " + std::to_string(id) +
                  ">\n  <TblTag `Format A'>\n  <TblNumColumns 3>\n  <TblBody \n";
  for (int r = 0; r < 4; r++) {
    t += "   <Row \n";
    for (int c = 0; c < 3; c++)
      t += Cell(c == 2 ? Var(UsedName(chapter, (*variables)++))
                       : "         <String `cell " + std::to_string(r * 3 + c) + "'>\n");
    t += "   > # end of Row\n";
  }
  return t + "  > # end of TblBody\n > # end of Tbl\n";
}

std::string Chapter(int chapter) {
  std::string d = "<MIFFile 2019> # Generated by the benchmark\n<Units Uin>\n<PgfCatalog \n";
  for (const char *tag : {"Body", "Heading1", "Header", "CellBody"})
    d += " <Pgf \n  <PgfTag `" + std::string(tag) + "'>\n  <PgfFont \n   <FSize  12.0 pt>\n"
         "  > # end of PgfFont\n > # end of Pgf\n";
  d += "> # end of PgfCatalog\n<TblCatalog \n <TblFormat \n  <TblTag `Format A'>\n"
       " > # end of TblFormat\n> # end of TblCatalog\n<VariableFormats \n";
  for (int k = 0; k < 60; k++) {
    std::string name = k % 3 == 0 ? kSystemNames[k / 3] : UserName(chapter, k - k / 3 - 1);
    d += " <VariableFormat \n  <VariableName `" + name + "'>\n  <VariableDef `" +
         (k % 3 == 0 ? "<$curpagenum\\>" : "Value " + std::to_string(k)) +
         "'>\n > # end of VariableFormat\n";
  }
  d += "> # end of VariableFormats\n";
  int variables = 0, tables = 0;
  std::string tbls = "<Tbls \n", flow = "<TextFlow \n <TFTag `A'>\n";
  for (int n = 0; variables < kVariables - 4; n++) {
    if (n % 10 == 0) {
      tbls += Table(chapter, ++tables, &variables);
      flow += Para("Body", "  <ParaLine \n   <ATbl " + std::to_string(tables) +
                               ">\n  > # end of ParaLine\n");
    }
    flow += Para("Body", BodyLine(chapter, variables++));
  }
  d += tbls + "> # end of Tbls\n";
  // Master pages whose header flows show running headers.
  std::string headers;
  for (int p = 0; p < 2; p++) {
    d += "<Page \n <PageType " + std::string(p ? "LeftMasterPage" : "RightMasterPage") +
         ">\n <TextRect \n  <ID " + std::to_string(10 + p) + ">\n > # end of TextRect\n"
         "> # end of Page\n";
    headers += "<TextFlow \n" + Para("Header", "  <ParaLine \n   <TextRectID " +
                                                   std::to_string(10 + p) + ">\n" +
                                                   Var("Running H/F 1") + Var("Running H/F 2") +
                                                   "  > # end of ParaLine\n") +
               "> # end of TextFlow\n";
  }
  d += "<Page \n <PageType BodyPage>\n <TextRect \n  <ID 20>\n > # end of TextRect\n"
       "> # end of Page\n";
  d += headers;
  while (d.size() + flow.size() < kChapterSize)
    flow += Para("Body", "  <ParaLine \n   <String `Plain body text without variables, to "
                         "make the chapter as long as a real one is.'>\n  > # end of ParaLine\n");
  return d + flow + "> # end of TextFlow\n# End of MIFFile\n";
}

std::string ChapterName(int i) {
  char name[32];
  snprintf(name, sizeof name, "ch%04d", i);
  return name;
}

bool WriteText(const fs::path &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
  return f && fclose(f) == 0 && ok;
}

// The book and its chapters (named as FrameMaker documents, each read from
// the .mif beside it), once per chapter count.
bool WriteBook(const fs::path &folder, int chapters) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::string book = "<Book 2019> # Generated by the benchmark\n";
  for (int i = 0; i < chapters; i++) {
    book += "<BookComponent \n <FileName `<c\\>" + ChapterName(i) + ".fm'>\n> # end of "
            "BookComponent\n";
    if (!WriteText(folder / (ChapterName(i) + ".mif"), Chapter(i))) return false;
  }
  return WriteText(folder / "Book.mif", book + "# End of Book\n");
}

fs::path Root() {
  static fs::path root = [] {
    std::random_device random;
    return fs::temp_directory_path() / ("quillon-bench-book-" + std::to_string(random()));
  }();
  return root;
}

const fs::path &Pristine(int chapters) {
  static std::map<int, fs::path> made;
  auto found = made.find(chapters);
  if (found != made.end()) return found->second;
  fs::path folder = Root() / ("pristine-" + std::to_string(chapters));
  if (!WriteBook(folder, chapters)) folder.clear();
  return made[chapters] = folder;
}

double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return (double)now.tv_sec + now.tv_nsec * 1e-9;
}

double WallSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + now.tv_nsec * 1e-9;
}

long StatusKb(const char *field) {
  FILE *f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  size_t length = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, length) == 0) kb = atol(line + length + 1);
  fclose(f);
  return kb;
}

// The peak resident size starts again from the current one.
void ResetPeak() {
  FILE *f = fopen("/proc/self/clear_refs", "w");
  if (f) {
    fputs("5", f);
    fclose(f);
  }
}

struct Outcome {
  int ok;
  double cpu, wall;
  long peakKb, startKb, tableKb;
  int filesShown, opensMax, opensMin, saves;
};

struct Watch {
  std::map<std::string, int> visits;
  int saves = 0;
};

void Watcher(void *context, const FmEvent &event) {
  Watch *watch = static_cast<Watch *>(context);
  if (event.type == EventSaved) watch->saves++;
  if (event.type != EventStatusLine || event.text->empty()) return;
  size_t colon = event.text->rfind(": ");
  watch->visits[colon == std::string::npos ? *event.text : event.text->substr(colon + 2)]++;
}

enum Work { CommandRun, FloorRead, FloorSave };

// The items of the list box that asks which formats a list holds.
enum { kInUse = 1, kAllFormats = 2 };

bool IsBookCommand(int32_t command) { return command >= CommandListUsageBook && command < 1000; }

// Walks that read every chapter before the one that saves: deleting unused
// formats judges usage over the whole book, then asks, then saves.
int ReadingWalks(int32_t command) { return command == CommandDeleteUnusedBook ? 1 : 0; }

bool Saves(int32_t command) {
  switch (command) {
    case CommandDeleteUnusedBook:
    case CommandRemoveNonlistBook:
    case CommandRenameBook:
      return true;
    default:
      return false;
  }
}

// The command that makes the list document a command reads, or 0.
int32_t ListMaker(int32_t command) {
  switch (command) {
    case CommandRemoveNonlist:
    case CommandRemoveNonlistBook:
      return CommandCreateKeepList;
    case CommandRename:
    case CommandRenameBook:
      return CommandCreateRenameTable;
    default:
      return 0;
  }
}

uint32_t OpenNative(FmSession *s, const fs::path &path) {
  uint32_t id = 0;
  return FmOpen(s, FmPathToClient(path.c_str()).c_str(), &id) == FmOk ? id : 0;
}

// In the child: the work on the copy in `folder`, timed alone.
Outcome RunWork(const fs::path &folder, int chapters, int32_t command, Work work) {
  Outcome o = {};
  InProcessHost h = ConnectInProcess();
  FmSession *s = h.session;
  FmSessionUseDisk(s, true, true);
  FmSetAlertDefault(s, 0);
  uint32_t chapter = OpenNative(s, folder / (ChapterName(0) + ".fm"));
  uint32_t book = OpenNative(s, folder / "Book.mif");
  if (!chapter || !book) {
    DisconnectInProcess(&h);
    return o;
  }
  FmBuildActivate(s, chapter);
  FmBuildActivate(s, book);
  FmSetChoiceDefault(s, kInUse);
  if (ListMaker(command)) ClientCommand(ListMaker(command));
  FmSetChoiceDefault(s, kAllFormats);
  bool onBook = IsBookCommand(command);
  if (onBook) FmClose(s, chapter);
  Watch watch;
  FmSessionOnEvent(s, Watcher, &watch);
  o.startKb = StatusKb("VmRSS:");
  size_t table = FmObjectTableBytes(s);
  ResetPeak();
  double cpu = CpuSeconds(), wall = WallSeconds();
  o.ok = 1;
  if (work == CommandRun) {
    ClientCommand(command);
  } else if (onBook) {
    for (int i = 0; i < chapters && o.ok; i++) {
      uint32_t doc = OpenNative(s, folder / (ChapterName(i) + ".fm")), saved;
      o.ok = doc && (work == FloorRead || FmSave(s, doc, "", &saved) == FmOk) &&
             FmClose(s, doc) == FmOk;
    }
  } else {
    FmClose(s, chapter);
    uint32_t doc = OpenNative(s, folder / (ChapterName(0) + ".fm")), saved;
    o.ok = doc && (work == FloorRead || FmSave(s, doc, "", &saved) == FmOk);
  }
  o.cpu = CpuSeconds() - cpu;
  o.wall = WallSeconds() - wall;
  o.peakKb = StatusKb("VmHWM:");
  o.tableKb = ((long)FmObjectTableBytes(s) - (long)table) / 1024;
  FmSessionOnEvent(s, nullptr, nullptr);
  o.saves = watch.saves;
  o.opensMin = watch.visits.empty() ? 0 : 1 << 30;
  for (auto &v : watch.visits) {
    if (v.first.compare(0, 2, "ch") != 0) continue;
    o.filesShown++;
    o.opensMax = std::max(o.opensMax, v.second);
    o.opensMin = std::min(o.opensMin, v.second);
  }
  if (!o.filesShown) o.opensMin = 0;
  DisconnectInProcess(&h);
  return o;
}

// A fresh copy of the book, and the work in a child process on it.
Outcome RunFresh(int chapters, int32_t command, Work work) {
  Outcome o = {};
  const fs::path &pristine = Pristine(chapters);
  if (pristine.empty()) return o;
  fs::path folder = Root() / "work";
  std::error_code error;
  fs::remove_all(folder, error);
  fs::copy(pristine, folder, error);
  if (error) return o;
  int pipes[2];
  if (pipe(pipes) != 0) return o;
  fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    Outcome done = RunWork(folder, chapters, command, work);
    _exit(write(pipes[1], &done, sizeof done) == (ssize_t)sizeof done ? 0 : 1);
  }
  close(pipes[1]);
  if (child < 0 || read(pipes[0], &o, sizeof o) != (ssize_t)sizeof o) o = Outcome{};
  close(pipes[0]);
  int status;
  if (child > 0) waitpid(child, &status, 0);
  return o;
}

struct Row {
  std::string name;
  int chapters;
  int32_t command;
  Outcome run, floor;
  double walksCpu;  // the floor of the walks it makes
};
std::vector<Row> rows;

void Command(benchmark::State &state, int chapters, int32_t command, const char *name) {
  Outcome run = {}, floor = {}, read = {};
  Work floorWork = Saves(command) ? FloorSave : FloorRead;
  for (auto _ : state) {
    for (int k = 0; k < 3; k++) {
      Outcome f = RunFresh(chapters, command, floorWork);
      Outcome r = RunFresh(chapters, command, CommandRun);
      if (k == 0 || f.cpu < floor.cpu) floor = f;
      if (k == 0 || r.cpu < run.cpu) run = r;
      if (!f.ok || !r.ok) floor.ok = run.ok = 0;
      if (!ReadingWalks(command)) continue;
      Outcome w = RunFresh(chapters, command, FloorRead);
      if (k == 0 || w.cpu < read.cpu) read = w;
    }
    state.SetIterationTime(run.wall);
  }
  // Against the floor of the walks it makes: each reading walk reads every
  // chapter once more.
  double walks = floor.cpu + ReadingWalks(command) * read.cpu;
  if (!run.ok || !floor.ok) {
    state.SkipWithError("the book could not be written, opened or saved");
    return;
  }
  state.counters["cpu_ms"] = run.cpu * 1e3;
  state.counters["floor_cpu_ms"] = floor.cpu * 1e3;
  state.counters["ratio"] = run.cpu / floor.cpu;
  state.counters["walks_ratio"] = run.cpu / walks;
  state.counters["wall_ratio"] = run.wall / floor.wall;
  state.counters["opens_max"] = run.opensMax;
  state.counters["opens_min"] = run.opensMin;
  state.counters["saves"] = run.saves;
  state.counters["peak_mb"] = run.peakKb / 1024.0;
  state.counters["floor_peak_mb"] = floor.peakKb / 1024.0;
  state.counters["table_mb"] = run.tableKb / 1024.0;
  state.counters["grew_mb"] = (run.peakKb - run.startKb) / 1024.0;
  rows.push_back({name, chapters, command, run, floor, walks});
}

struct Named {
  int32_t command;
  const char *name;
};
const Named kCommands[] = {
    {CommandRename, "Rename"},
    {CommandListUsage, "ListUsage"},
    {CommandDeleteUnused, "DeleteUnused"},
    {CommandCreateKeepList, "CreateKeepList"},
    {CommandRemoveNonlist, "RemoveNonlist"},
    {CommandReport, "Report"},
    {CommandCreateRenameTable, "CreateRenameTable"},
    {CommandAbout, "About"},
    {CommandListUsageBook, "ListUsageBook"},
    {CommandDeleteUnusedBook, "DeleteUnusedBook"},
    {CommandCreateKeepListBook, "CreateKeepListBook"},
    {CommandRemoveNonlistBook, "RemoveNonlistBook"},
    {CommandCreateRenameTableBook, "CreateRenameTableBook"},
    {CommandRenameBook, "RenameBook"},
    {CommandListUsageBookIndividual, "ListUsageBookIndividual"},
    {CommandListUsageBookByName, "ListUsageBookByName"},
};

std::vector<int> ParseChapters(int *argc, char **argv) {
  std::vector<int> counts;
  for (int i = 1; i < *argc; i++) {
    if (strncmp(argv[i], "--chapters=", 11) != 0) continue;
    for (char *p = argv[i] + 11; *p;) {
      long n = strtol(p, &p, 10);
      if (n > 0) counts.push_back((int)n);
      if (*p) p++;
    }
    for (int k = i; k + 1 < *argc; k++) argv[k] = argv[k + 1];
    (*argc)--;
    i--;
  }
  if (counts.empty()) counts = {50, 500};
  return counts;
}

const Row *Find(int chapters, int32_t command) {
  for (const Row &r : rows)
    if (r.chapters == chapters && r.command == command) return &r;
  return nullptr;
}

void PrintSummary(const std::vector<int> &counts) {
  printf("\n%-24s %5s %9s %9s %6s %7s %6s %8s %8s %8s\n", "command", "files", "cpu_ms", "floor_ms",
         "ratio", "opens", "saves", "peak_MB", "grew_MB", "table_MB");
  for (const Row &r : rows)
    printf("%-24s %5d %9.1f %9.1f %5.2fx %3d-%-3d %6d %8.1f %8.1f %8.1f\n", r.name.c_str(),
           r.chapters, r.run.cpu * 1e3, r.floor.cpu * 1e3, r.run.cpu / r.floor.cpu,
           r.run.opensMin, r.run.opensMax, r.run.saves, r.run.peakKb / 1024.0,
           (r.run.peakKb - r.run.startKb) / 1024.0, r.run.tableKb / 1024.0);
  for (const Row &r : rows)
    if (ReadingWalks(r.command))
      printf("%s, %d files: %.2fx the floor of its walks (a reading walk, then a saving one)\n",
             r.name.c_str(), r.chapters, r.run.cpu / r.walksCpu);
  for (int n : counts) {
    const Row *byName = Find(n, CommandListUsageBookByName), *plain = Find(n, CommandListUsageBook);
    if (byName && plain)
      printf("by-name listing over the plain one, %d files: %.2fx CPU (goal 2x)\n", n,
             byName->run.cpu / plain->run.cpu);
  }
  if (counts.size() < 2) return;
  for (const Named &c : kCommands) {
    const Row *small = Find(counts.front(), c.command), *large = Find(counts.back(), c.command);
    if (small && large && IsBookCommand(c.command))
      printf("%-24s peak %d files over %d: %.3f, the host's table growth taken out %.3f "
             "(goal <= 1.10)\n", c.name, counts.back(), counts.front(),
             (double)large->run.peakKb / (double)small->run.peakKb,
             (double)(large->run.peakKb - large->run.tableKb) /
                 (double)(small->run.peakKb - small->run.tableKb));
  }
}

size_t Count(const std::string &text, const char *what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at++) n++;
  return n;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<int> counts = ParseChapters(&argc, argv);
  benchmark::Initialize(&argc, argv);
  std::string sample = Chapter(0);
  printf("A chapter: %zu bytes, %zu variable formats, %zu variables\n", sample.size(),
         Count(sample, "<VariableFormat \n"), Count(sample, "<Variable \n"));
  for (int n : counts)
    for (const Named &c : kCommands) {
      if (!IsBookCommand(c.command) && n != counts.front()) continue;
      std::string name = std::string(c.name) + "/files:" + std::to_string(n);
      benchmark::RegisterBenchmark(name.c_str(), Command, n, c.command, c.name)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(counts);
  std::error_code error;
  fs::remove_all(Root(), error);
  return 0;
}
