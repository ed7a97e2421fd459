// Books as MIF files: the component tree read from the nesting of
// BookComponent statements, and the book written back.
#include "host/mifbook.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/paths.h"
#include "util/memory.h"
#include "util/str.h"
#include "util/path.h"

namespace {

const char *const kKept[] = {"BookComponent", "FileName"};
const uint32_t kWrittenVersion = 201900;  // MIF 2019

// A component's FileName as a platform path: device-independent (or, from
// a hand-made file, plain) and relative to the book's folder. A name that
// is neither stays as written, and opening it fails as any bad path does.
std::string ComponentPath(const std::string &name, const Path *book) {
  Path *path = PathFromDipNear(name.c_str(), book);
  if (!path) path = PathFromStringNear(name.c_str(), book);
  char *text = path ? PathToString(path, PathKindPlatform) : nullptr;
  std::string result = text ? text : name;
  MemFree(text);
  PathFree(path);
  return result;
}

// The path of the FileName inside a BookComponent; "" when it has none.
std::string FileNameOf(const MifFile *file, uint32_t component, const Path *book) {
  for (uint32_t n = MifFirstChild(file, component); n; n = MifNextSibling(file, n)) {
    std::string name;
    if (MifNodeToken(file, n) == "FileName" && MifNodeString(file, n, &name))
      return ComponentPath(FmTextToClient(name), book);
  }
  return std::string();
}

// Builds the component tree: a file for each BookComponent, a group for each
// statement that holds one at any depth. Walked with a stack of its own, as
// files may nest deeply.
void AddComponents(FmSession *s, uint32_t book, const MifFile *file, const Path *base) {
  // Nodes come after their containers, so one backward pass marks every
  // statement that holds a component.
  std::vector<char> holds(file->nodes.size(), 0);
  for (size_t n = file->nodes.size(); n-- > 1;)
    if (holds[n] || MifNodeToken(file, (uint32_t)n) == "BookComponent")
      holds[file->nodes[n].parent] = 1;
  std::vector<std::pair<uint32_t, uint32_t>> stack;  // statement, component it goes into
  auto pushChildren = [&](uint32_t node, uint32_t parent) {
    size_t mark = stack.size();
    for (uint32_t n = MifFirstChild(file, node); n; n = MifNextSibling(file, n))
      stack.push_back({n, parent});
    std::reverse(stack.begin() + (ptrdiff_t)mark, stack.end());
  };
  pushChildren(0, 0);
  while (!stack.empty()) {
    auto [node, parent] = stack.back();
    stack.pop_back();
    uint32_t id;
    if (MifNodeToken(file, node) == "BookComponent") {
      std::string path = FileNameOf(file, node, base);
      FmAddComponent(s, book, parent, FmComponentFile, path.c_str(), &id);
    } else if (holds[node]) {
      std::string name;
      MifNodeString(file, node, &name);
      FmAddComponent(s, book, parent, FmComponentGroup, name.c_str(), &id);
      pushChildren(node, id);
    }
  }
}

// ---- Writing a book made in the session ------------------------------------------------

std::string Quoted(const std::string &text) {
  std::string quoted;
  if (MifQuote(text, kWrittenVersion, &quoted).code != MifOk) MifQuote("", kWrittenVersion, &quoted);
  return quoted;
}

// A file component's path as a device-independent path relative to the
// book's folder, when it is a local path. A path that shares only the
// drive with the book is written whole: relative, it would lose the drive.
std::string DipOf(const std::string &path, const std::string &bookPath) {
  Path *file = PathFromPlatformString(path.c_str());
  Path *book = PathFromPlatformString(bookPath.c_str());
  char *dip = nullptr;
  if (file && book && PathIsLocal(path.c_str())) {
    PathToDip(file, book, &dip, nullptr);
    if (dip && StrPrefix(dip, "<r>")) {
      dip = static_cast<char *>(MemFree(dip));
      PathToDip(file, nullptr, &dip, nullptr);
    }
  }
  std::string result = dip ? dip : path;
  MemFree(dip);
  PathFree(file);
  PathFree(book);
  return result;
}

void WriteComponents(FmSession *s, const FmObject *holder, const std::string &bookPath,
                     const std::string &indent, std::string &out) {
  for (uint32_t id = holder->children.first; id; id = FmFind(s, id)->next) {
    const FmObject *c = FmFind(s, id);
    if (c->componentType == FmComponentFile && !c->children.first) {
      out += indent + "<BookComponent\n" + indent + " <FileName " +
             Quoted(FmTextFromClient(DipOf(c->name, bookPath))) + ">\n" + indent +
             "> # end of BookComponent\n";
    } else if (c->children.first || c->componentType == FmComponentGroup ||
               c->componentType == FmComponentFolder) {
      out += indent + "<BookGroup " + Quoted(c->name) + "\n";
      WriteComponents(s, c, bookPath, indent + " ", out);
      out += indent + "> # end of BookGroup\n";
    }
  }
}

}  // namespace

int FmMifReadBook(FmSession *s, const char *path, std::string bytes, uint32_t *out,
                  MifError *error) {
  *out = 0;
  MifFile file;
  *error = MifRead(&file, std::move(bytes), kKept, sizeof kKept / sizeof kKept[0]);
  if (error->code == MifOk && !file.book) {
    error->code = MifNotMif;
    error->line = 1;
    error->message = "not a MIF book";
  }
  if (error->code != MifOk) return FmErrBadFile;
  uint32_t book = FmNewBook(s, path);
  Path *base = PathFromPlatformString(path);
  AddComponents(s, book, &file, base);
  PathFree(base);
  FmObject *b = FmFind(s, book);
  b->data->bookBytes = std::move(file.bytes);
  b->data->modified = false;
  *out = book;
  return FmOk;
}

int FmMifWriteBook(FmSession *s, uint32_t book, MifSink sink, void *context) {
  FmObject *b = FmFindDoc(s, book);
  if (!b || b->type != ObjBook) return 0;
  const std::string *bytes = &b->data->bookBytes;
  std::string made;
  if (bytes->empty()) {
    made = "<Book 2019> # written by the offline host\n";
    WriteComponents(s, b, b->name, "", made);
    made += "# End of Book\n";
    bytes = &made;
  }
  return sink(context, bytes->data(), bytes->size()) ? 1 : 0;
}
