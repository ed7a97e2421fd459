// The MIF reader of the offline host, documents and books, and its promise
// of lossless writing: the input is a file on the host's disk, opened as
// FmOpen opens it (a document or a book by its first statement). Whatever
// it accepts must be written back (FmMifWriteDocument, FmMifWriteBook) as
// the same bytes, saved (FmSave) as them, and read again must give the same
// model: formats with their definitions and system flags, variables and the
// formats they name, paragraphs, tables and book components, in order.
// What it refuses must come with the words FmLastOpenError reports.
//
// Under it the syntax tree alone (MifRead, MifWriteString) must give back
// any file it reads, with the document reader's kept statements and with
// none kept (every statement raw).
//
// A violation aborts with the input and the two texts that differ.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "host/builder.h"
#include "host/mif.h"
#include "host/mifbook.h"
#include "host/mifdoc.h"
#include "host/mifdocint.h"
#include "host/model.h"
#include "input.h"

namespace {

// A byte string for a message: printable ASCII as it is, the rest escaped.
std::string Shown(const std::string &text) {
  std::string out;
  char hex[8];
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += (char)c;
    } else if (c == '\n') {
      out += "\\n\n";
    } else {
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] void Fail(const char *what, const std::string &input, const std::string &a,
                       const std::string &b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  fprintf(stderr, "%s\n-- input:\n%s\n-- first differs at byte %zu:\n%s\n-- against:\n%s\n", what,
          Shown(input).c_str(), at, Shown(a.substr(at, 400)).c_str(),
          Shown(b.substr(at, 400)).c_str());
  abort();
}

int AppendTo(void *context, const char *data, size_t size) {
  static_cast<std::string *>(context)->append(data, size);
  return 1;
}

// Everything a document or book holds, in the order its objects were made,
// with ids given as that order so that two reads compare.
std::string Describe(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  std::unordered_map<uint32_t, size_t> order;
  for (uint32_t id : d->data->objects)
    if (FmFind(s, id)) order.emplace(id, order.size() + 1);
  auto ref = [&](uint32_t id) {
    auto found = order.find(id);
    return found == order.end() ? std::string(id ? "?" : "0") : std::to_string(found->second);
  };
  std::string out;
  for (uint32_t id : d->data->objects) {
    FmObject *o = FmFind(s, id);
    if (!o) continue;
    out += ref(id) + ": type " + std::to_string(o->type) + " parent " + ref(o->parent) + " [" +
           o->name + "]";
    if (o->type == ObjVariableFormat)
      out += " def [" + o->more->definition + "] system " + std::to_string(o->isSystem) +
             " users " + std::to_string(o->more->users.size());
    if (o->type == ObjVariable) out += " format " + ref(o->variableFormat);
    if (o->type == ObjParagraph) {
      out += " text [";
      size_t anchor = 0;
      for (char c : o->content.text)
        out += c || anchor >= o->content.anchors.size()
                   ? std::string(1, c)
                   : "<" + ref(o->content.anchors[anchor++]) + ">";
      out += "]";
    }
    if (o->more) {
      for (int32_t w : o->more->columnWidths) out += " width " + std::to_string(w);
      for (const FmProperty &p : o->more->style)
        out += " style " + std::to_string(p.number) + "=" + std::to_string(p.value.number);
    }
    if (o->type == ObjRow) out += " kind " + std::to_string(o->rowKind);
    if (o->type == ObjCell) out += " column " + std::to_string(o->column);
    if (o->type == ObjComponent) out += " component " + std::to_string(o->componentType);
    out += "\n";
  }
  return out + "--\n" + FmDescribeDocument(s, doc);
}

std::string Written(FmSession *s, uint32_t doc) {
  std::string bytes;
  int taken = FmIsBook(s, doc) ? FmMifWriteBook(s, doc, AppendTo, &bytes)
                               : FmMifWriteDocument(s, doc, AppendTo, &bytes);
  if (!taken) Fail("an unchanged file read could not be written", bytes, "", "");
  return bytes;
}

// The syntax tree gives back what it read, whichever statements it keeps.
void CheckTree(const std::string &input, const char *const *kept, size_t keptCount) {
  MifFile file;
  if (MifRead(&file, input, kept, keptCount).code != MifOk) {
    if (file.nodes.size()) Fail("MifRead failed but kept nodes", input, "", "");
    return;
  }
  std::string written = MifWriteString(&file);
  if (written != input) Fail("MifWriteString: not the bytes read", input, written, input);
}

const char kPath[] = "C:\\fuzz\\input.mif";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzUseIcu();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input(reinterpret_cast<const char *>(data), size);
  CheckTree(input, kMifDocKept, kMifDocKeptCount);
  CheckTree(input, nullptr, 0);

  FmSession *s = FmSessionNew(nullptr);
  FmStoreFile(s, kPath, input);
  uint32_t doc;
  if (FmOpen(s, kPath, &doc) != FmOk) {
    if (FmLastOpenError(s).empty()) Fail("FmOpen refused the file without a word", input, "", "");
    FmSessionFree(s);
    return 0;
  }
  if (!FmDocumentIsSound(s, doc)) Fail("the model read is not sound", input, "", "");
  std::string model = Describe(s, doc), written = Written(s, doc);
  if (written != input) Fail("written back: not the bytes read", input, written, input);

  // Saved as a user saves it, over the file read, and opened again.
  uint32_t saved;
  if (FmSave(s, doc, "", &saved) != FmOk)
    Fail("an unchanged file read cannot be saved", input, "", "");
  const std::string *file = FmFindFile(s, kPath);
  if (!file || *file != written)
    Fail("saved: not the bytes written", input, file ? *file : "", written);
  FmClose(s, doc);
  if (FmOpen(s, kPath, &doc) != FmOk)
    Fail("the file written cannot be read again", input, FmLastOpenError(s), "");
  std::string again = Describe(s, doc);
  if (again != model) Fail("read again: another model", input, again, model);
  FmSessionFree(s);
  return 0;
}
