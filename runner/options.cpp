// The runner's command line and the --run labels it names.
#include "runner/options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "host/face.h"
#include "host/model.h"
#include "util/encoding.h"
#include "util/memory.h"

const char kUsage[] =
    "Usage: quillon-run [options] [FILE ...]\n"
    "       quillon-run --check FILE ...\n"
    "\n"
    "Loads the Quillon plug-in library into the offline host (a stand-in for\n"
    "the editor), opens the files given, runs the commands named with --run and\n"
    "the messages given with --message in order, and prints what a user would\n"
    "see: the menus the plug-in installed, every alert and list box with the\n"
    "answer given, the status-line progress of book walks, console lines, the\n"
    "files saved, and every output document (paragraphs as \"[Format] text\"\n"
    "lines, tables as grids). Text is printed as UTF-8 whatever the file's MIF\n"
    "version.\n"
    "\n"
    "Each FILE is a MIF document or book (File > Save As, MIF format),\n"
    "recognised by its first statement whatever its name. A book names its\n"
    "chapters as FrameMaker documents (ch1.fm); each is read from that file\n"
    "when it is MIF, and otherwise from the MIF file saved beside it (ch1.mif).\n"
    "The first document given becomes the active document, the first book the\n"
    "active book. A binary FrameMaker file must be saved as MIF first.\n"
    "\n"
    "With no FILE, an embedded sample is used: the book Manual.book (three\n"
    "chapters in a group and a loose appendix, with user and system variable\n"
    "formats, some used and some only defined, names that differ only in case,\n"
    "a name with an accent, variables on a master page and in a table), and\n"
    "the keep-list document keep.fm. The book is the active book and its first\n"
    "chapter the active document.\n"
    "\n"
    "Options:\n"
    "  --run LABEL     run the menu command with this label, as the plug-in\n"
    "                  installed it (\"List Variable Format Usage\"); \"book:\"\n"
    "                  before it picks the book window's menu, which is\n"
    "                  otherwise searched after the document window's. A label\n"
    "                  that is not in the menus stops the run before anything\n"
    "                  runs. May be given many times.\n"
    "  --message TEXT  send TEXT to the plug-in as an inter-client message\n"
    "                  (\"ListVariableFormatUsageBook\", \"SetDocId 12\"). May be\n"
    "                  given many times, mixed with --run.\n"
    "  --check         list the unused user variable formats of each FILE (a\n"
    "                  book: over all its files), one line each as\n"
    "                  FILE: unused variable format \"NAME\"; changes nothing\n"
    "  --json          print one JSON document instead of the text\n"
    "  --yes           answer every confirmation with OK (the default)\n"
    "  --no            answer every confirmation with Cancel\n"
    "  --choose N      pick item N (from 0) in every list box (default 0)\n"
    "  --cancel        cancel every list box\n"
    "  --no-menus      do not print the menus\n"
    "  --write         write changed files back: every document the plug-in\n"
    "                  saves, and when the commands are done every FILE still\n"
    "                  open with changes, goes back as MIF to the file it was\n"
    "                  read from (through a temporary file beside it, so a\n"
    "                  failure leaves the file as it was). Without --write\n"
    "                  nothing on disk changes: saves stay in the host's memory.\n"
    "  --out DIR       write the documents the commands create (listings,\n"
    "                  reports, keep lists, rename tables) to DIR as MIF files,\n"
    "                  one per document, named by the command's place in the run\n"
    "                  and its name: 01-list-variable-format-usage.mif\n"
    "  --plugin PATH   the plug-in library (default: the one this build made)\n"
    "  --host-dir DIR  the editor's folder, holding icu_data and KWOutput.fm\n"
    "                  (default: the build folder)\n"
    "  --version       the runner's version and the plug-in's\n"
    "  --help          this text\n"
    "\n"
    "Exit status:\n"
    "  0  every command and message was delivered; --check: no unused format\n"
    "  1  bad options, a file that cannot be read, or an --out folder that\n"
    "     cannot be written: nothing is run and nothing written;\n"
    "     --check: an unused format was found\n"
    "  2  the plug-in library cannot be loaded or lacks F_ApiClientInit;\n"
    "     --check: any error\n"
    "  3  F_ApiClientInit answered non-zero\n"
    "  4  a --run label that is not in the menus, or a --message while the\n"
    "     plug-in takes no messages: nothing is run\n"
    "  5  a file could not be written\n";

// Returns the text unchanged while every byte is below 0x80; at the first byte at or above 0x80 it
// converts the whole string once and returns the result. If the conversion gives null, the
// original text is returned as it is.
std::string Utf8(const std::string &text) {
  for (unsigned char c : text) {
    if (c < 0x80) continue;
    char *converted = ProcessEncodingToUtf8(text.c_str());
    std::string result = converted ? converted : text;
    MemFree(converted);
    return result;
  }
  return text;
}

// ---- Labels ---------------------------------------------------------------------------

namespace {

// Every command label of a menu and its submenus, with a prefix.
void CollectLabels(FmSession *s, uint32_t menu, const std::string &prefix, int depth,
                   std::vector<std::string> *out) {
  // Depth past 32 ends the walk, so a menu that contains itself cannot recurse forever.
  FmObject *m = FmFind(s, menu);
  if (!m || depth > 32) return;
  for (uint32_t id : m->more->items) {
    FmObject *i = FmFind(s, id);
    // A submenu's labels take the same prefix as its parent's, so "book:" reaches every level of
    // the book menu.
    if (i->type == ObjMenu) CollectLabels(s, id, prefix, depth + 1, out);
    if (i->type != ObjCommand) continue;
    std::string label = prefix + i->more->label;
    bool known = false;
    // The linear scan keeps only the first copy of a label that appears in more than one menu, and
    // keeps labels in the order they were first met.
    for (const std::string &l : *out) known = known || l == label;
    if (!known) out->push_back(label);
  }
}

// Edit distance, ignoring ASCII case.
size_t Distance(const std::string &a, const std::string &b) {
  // A single-row Levenshtein distance: before row i, row[j] is the distance between a's first i-1
  // characters and b's first j. For example, "Lst" against "list" gives 1, and "LIST" against
  // "list" gives 0.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    // diagonal holds the previous row's row[j-1], which row[j-1] overwrites before it is needed.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      size_t above = row[j];
      bool same = tolower((unsigned char)a[i - 1]) == tolower((unsigned char)b[j - 1]);
      // Deleting from a, inserting into a, or substituting, which costs nothing when the
      // characters match apart from ASCII case.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

int32_t CommandOfLabel(FmSession *s, std::string label) {
  // With "book:", the document menu is skipped (found starts at -1), so only the book menu is
  // searched.
  bool book = label.compare(0, 5, "book:") == 0;
  if (book) label.erase(0, 5);
  uint32_t docMenu, bookMenu;
  FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &docMenu);
  FmGetNamedObject(s, 0, FmKindMenu, "!BookMainMenu", &bookMenu);
  int32_t found = book ? -1 : FmCommandOfLabel(s, docMenu, label.c_str());
  // Without the prefix, the book menu is searched only when the document menu gave a negative
  // result.
  return found >= 0 ? found : FmCommandOfLabel(s, bookMenu, label.c_str());
}

std::string Suggestion(FmSession *s, const std::string &label) {
  std::vector<std::string> labels;
  uint32_t menu;
  // A zero result means the menu exists. Book labels are collected with "book:" so each suggestion
  // can be typed back as it stands.
  if (!FmGetNamedObject(s, 0, FmKindMenu, "!MakerMainMenu", &menu))
    CollectLabels(s, menu, "", 0, &labels);
  if (!FmGetNamedObject(s, 0, FmKindMenu, "!BookMainMenu", &menu))
    CollectLabels(s, menu, "book:", 0, &labels);
  if (labels.empty()) return " (the plug-in added no menu commands)";
  // Distances are measured against the label as typed, "book:" included, so "book:Foo" is nearest
  // to book-menu entries.
  size_t best = SIZE_MAX;
  for (const std::string &l : labels) best = std::min(best, Distance(label, l));
  std::vector<std::string> nearest;
  for (const std::string &l : labels)
    if (Distance(label, l) == best && nearest.size() < 3) nearest.push_back(l);
  std::string out = "; did you mean ";
  for (size_t i = 0; i < nearest.size(); i++) {
    // The last pair is joined by " or " and earlier pairs by ", ". Three labels give "A", "B" or
    // "C"; two give "A" or "B".
    if (i) out += i + 1 == nearest.size() ? " or " : ", ";
    out += "\"" + Utf8(nearest[i]) + "\"";
  }
  return out + "?";
}

int ResolveSteps(FmSession *s, std::vector<Step> *steps, std::string *error) {
  for (Step &step : *steps) {
    if (step.message) {
      // A message is accepted when the plug-in receives inter-client message notifications; the
      // text is not checked here.
      if (FmNotification(s, FmNoteClientMessage)) continue;
      *error = "cannot send the message \"" + step.text +
               "\": the plug-in takes no inter-client messages";
      return 4;
    }
    // Stops at the first bad step, so commands of earlier steps are already filled in and later
    // ones stay at -1.
    step.command = CommandOfLabel(s, step.text);
    if (step.command >= 0) continue;
    *error = "\"" + step.text + "\" is not in the menus" + Suggestion(s, step.text);
    return 4;
  }
  return 0;
}

// ---- Options ---------------------------------------------------------------------------

namespace {

bool ParseNumber(const char *text, int32_t *out) {
  char *end;
  long value = strtol(text, &end, 10);
  // Rejects an empty string, trailing characters ("3x"), negatives and values above INT32_MAX.
  // Because strtol skips leading whitespace and takes a sign, " 3" and "+3" are accepted.
  if (!*text || *end || value < 0 || value > INT32_MAX) return false;
  *out = (int32_t)value;
  return true;
}

// What an option that takes a value wants, named in the message when it is missing.
const char *ValueOf(const std::string &option) {
  // Lists every option that takes a value. Any other argument gets nullptr and falls through to
  // the flag checks.
  static const char *const kValued[][2] = {
      {"--plugin", "a library path"},  {"--host-dir", "a folder"}, {"--run", "a menu label"},
      {"--message", "a message text"}, {"--choose", "a number"},   {"--out", "a folder"},
  };
  for (const auto &entry : kValued)
    if (option == entry[0]) return entry[1];
  return nullptr;
}

}  // namespace

// Reads arguments left to right, so a later --yes/--no, --choose/--cancel or --plugin replaces an
// earlier one. --run and --message accumulate in order.
int ParseOptions(int argc, char **argv, Options *o, std::string *error) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // The next argument is taken as the value even when it begins with "-". In "--run --json",
    // "--json" is the label.
    if (const char *wanted = ValueOf(a)) {
      if (i + 1 >= argc) {
        *error = a + " needs " + wanted + " (see --help)";
        return 1;
      }
      const char *value = argv[++i];
      if (a == "--plugin") o->plugin = value;
      if (a == "--host-dir") o->hostDirectory = value;
      // The command stays -1 until ResolveSteps looks up the label after the plug-in has built its
      // menus.
      if (a == "--run" || a == "--message") o->steps.push_back({a == "--message", value, -1});
      if (a == "--out") o->out = value;
      if (a == "--choose" && !ParseNumber(value, &o->choice)) {
        *error = std::string("--choose takes an item number from 0, not \"") + value + "\"";
        return 1;
      }
    } else if (a == "--help" || a == "-h") {
      // Returns at once, so options after --help, even unknown ones, are never checked.
      return -1;
    } else if (a == "--yes" || a == "--no") {
      // 0 answers OK and 1 answers Cancel.
      o->alertAnswer = a == "--yes" ? 0 : 1;
    } else if (a == "--cancel") {
      // -1 marks every list box to be cancelled. A later --choose sets a number again.
      o->choice = -1;
    } else if (a == "--no-menus") {
      o->menus = false;
    } else if (a == "--write") {
      o->write = true;
    } else if (a == "--json") {
      o->json = true;
    } else if (a == "--check") {
      o->check = true;
    } else if (a == "--version") {
      o->version = true;
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a + " (see --help)";
      return 1;
    } else {
      // A lone "-" falls through here as a file name, because the option test needs more than one
      // character.
      o->files.push_back(a);
    }
  }
  // These checks run only after every argument is read, so the order of --check among the other
  // options does not matter. A conflict gives status 2.
  if (o->check &&
      (o->files.empty() || !o->steps.empty() || o->write || !o->out.empty() || o->json)) {
    *error = "--check takes one FILE or more, and no --run, --message, --write, --out or --json";
    return 2;
  }
  return 0;
}
