// Documents, books and the file table of the offline host: making, opening,
// saving and closing them, and the pieces they are made of.
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/mifbook.h"
#include "host/mifdoc.h"
#include "host/model.h"
#include "host/paths.h"

namespace {

const int32_t kPoint = 0x10000;

struct DefaultParagraphFormat {
  const char *name;
  int32_t fontSize, spaceBelow;  // points
};

// The formats the editor gives a new document.
const DefaultParagraphFormat kParagraphFormats[] = {
    {"Body", 12, 6},   {"Heading1", 18, 12},   {"Heading2", 14, 8},
    {"Title", 24, 12}, {"CellHeading", 11, 2}, {"CellBody", 11, 2},
};
const char *const kSystemVariableFormats[][2] = {
    {"Current Date (Long)", "<$monthname> <$daynum>, <$year>"},
    {"Filename (Long)", "<$fullfilename>"},
    {"Page Count", "<$lastpagenum>"},
    {"Table Continuation", "(Continued)"},
};

void OpenListAppend(FmSession *s, FmObject *d) {
  bool book = d->type == ObjBook;
  uint32_t &first = book ? s->firstOpenBook : s->firstOpenDoc;
  uint32_t &last = book ? s->lastOpenBook : s->lastOpenDoc;
  assert(!first == !last && (!last || !FmFind(s, last)->data->nextOpen));
  d->data->prevOpen = last;
  if (last)
    FmFind(s, last)->data->nextOpen = d->id;
  else
    first = d->id;
  last = d->id;
  if (!d->name.empty()) s->openByPath[FmFoldPath(d->name.c_str())] = d->id;
}

void OpenListRemove(FmSession *s, FmObject *d) {
  bool book = d->type == ObjBook;
  FmDocData *data = d->data.get();
  uint32_t &first = book ? s->firstOpenBook : s->firstOpenDoc;
  uint32_t &last = book ? s->lastOpenBook : s->lastOpenDoc;
  assert(data->prevOpen ? FmFind(s, data->prevOpen)->data->nextOpen == d->id : first == d->id);
  assert(data->nextOpen ? FmFind(s, data->nextOpen)->data->prevOpen == d->id : last == d->id);
  if (data->prevOpen)
    FmFind(s, data->prevOpen)->data->nextOpen = data->nextOpen;
  else
    first = data->nextOpen;
  if (data->nextOpen)
    FmFind(s, data->nextOpen)->data->prevOpen = data->prevOpen;
  else
    last = data->prevOpen;
  if (!d->name.empty()) s->openByPath.erase(FmFoldPath(d->name.c_str()));
}

uint32_t NewOpen(FmSession *s, FmObjectType type, const char *path) {
  uint32_t id = FmNewObject(s, type, 0);
  FmObject *d = FmFind(s, id);
  d->data.reset(new FmDocData);
  d->data->isBook = type == ObjBook;
  d->name = path ? path : "";
  OpenListAppend(s, d);
  return id;
}

}  // namespace

// ---- Pieces ---------------------------------------------------------------------

int FmAddVariableFormat(FmSession *s, uint32_t doc, const char *name, const char *definition,
                        int32_t system, uint32_t *out) {
  *out = 0;
  FmObject *d = FmFindDoc(s, doc);
  if (!d || d->type != ObjDocument) return FmErrBadDocument;
  if (!name || !*name) return FmErrBadName;
  uint32_t &slot = d->data->variableFormatNames[name];
  if (slot) return FmErrDuplicateName;
  FmObject *f = FmFind(s, slot = FmNewObject(s, ObjVariableFormat, doc));
  f->name = name;
  f->more->definition = definition ? definition : "";
  f->isSystem = system ? 1 : 0;
  FmChainInsertAfter(s, d->data->variableFormats, d->data->variableFormats.last, f);
  *out = f->id;
  return FmOk;
}

int FmAddParagraphFormat(FmSession *s, uint32_t doc, const char *name, uint32_t *out) {
  *out = 0;
  FmObject *d = FmFindDoc(s, doc);
  if (!d || d->type != ObjDocument) return FmErrBadDocument;
  if (!name || !*name) return FmErrBadName;
  uint32_t &slot = d->data->paragraphFormatNames[name];
  if (slot) return FmErrDuplicateName;
  FmObject *f = FmFind(s, slot = FmNewObject(s, ObjParagraphFormat, doc));
  f->name = name;
  FmChainInsertAfter(s, d->data->paragraphFormats, d->data->paragraphFormats.last, f);
  *out = f->id;
  return FmOk;
}

int FmAddTableFormat(FmSession *s, uint32_t doc, const char *name, int32_t columnWidth,
                     uint32_t *out) {
  *out = 0;
  FmObject *d = FmFindDoc(s, doc);
  if (!d || d->type != ObjDocument) return FmErrBadDocument;
  if (!name || !*name) return FmErrBadName;
  uint32_t &slot = d->data->tableFormatNames[name];
  if (slot) return FmErrDuplicateName;
  FmObject *f = FmFind(s, slot = FmNewObject(s, ObjTableFormat, doc));
  f->name = name;
  f->more->columnWidths.push_back(columnWidth);
  FmChainInsertAfter(s, d->data->tableFormats, d->data->tableFormats.last, f);
  *out = f->id;
  return FmOk;
}

// A paragraph at the end of a text frame or table cell.
uint32_t FmAddParagraph(FmSession *s, uint32_t container, const char *tag) {
  FmObject *p = FmNewChild(s, ObjParagraph, FmFind(s, container));
  p->name = tag ? tag : "";
  return p->id;
}

uint32_t FmAddTextFrame(FmSession *s, uint32_t doc) {
  FmObject *flow = FmFind(s, FmFindDoc(s, doc)->data->mainFlow);
  return FmNewChild(s, ObjTextFrame, flow)->id;
}

// A variable of the format anchored at an offset of a paragraph; it joins
// the end of the document's variable chain.
int FmAddVariable(FmSession *s, uint32_t paragraph, size_t at, uint32_t format, uint32_t *out) {
  *out = 0;
  FmObject *p = FmFind(s, paragraph);
  FmObject *f = FmFind(s, format);
  if (!p || p->type != ObjParagraph) return FmErrBadObject;
  if (!f || f->type != ObjVariableFormat || f->doc != p->doc) return FmErrBadObject;
  if (at > p->content.text.size()) at = p->content.text.size();
  FmObject *v = FmFind(s, FmNewObject(s, ObjVariable, p->doc));
  v->parent = paragraph;
  FmLinkVariable(s, v, format);
  FmParagraphChanging(s, p);
  FmInsertAnchor(p->content, at, v->id);
  FmDocData *d = FmFindDoc(s, p->doc)->data.get();
  FmChainInsertAfter(s, d->variables, d->variables.last, v);
  *out = v->id;
  return FmOk;
}

// A component at the end of the book's top level (parent 0) or of a
// component's children.
int FmAddComponent(FmSession *s, uint32_t book, uint32_t parent, int32_t type, const char *name,
                   uint32_t *out) {
  *out = 0;
  FmObject *b = FmFindDoc(s, book);
  if (!b || b->type != ObjBook) return FmErrBadDocument;
  FmObject *holder = parent ? FmFindIn(s, book, parent) : b;
  if (!holder || (parent && holder->type != ObjComponent)) return FmErrBadObject;
  FmObject *c = FmNewChild(s, ObjComponent, holder);
  c->componentType = type;
  c->name = name ? name : "";
  *out = c->id;
  return FmOk;
}

// ---- Documents and books ------------------------------------------------------

uint32_t FmNewEmptyDocument(FmSession *s, const char *path) {
  uint32_t doc = NewOpen(s, ObjDocument, path);
  uint32_t flow = FmNewObject(s, ObjFlow, doc);
  FmFind(s, doc)->data->mainFlow = flow;
  FmAddTextFrame(s, doc);
  return doc;
}

// What the editor gives a new document: its default formats and one empty
// paragraph in the main flow, with the insertion point at its start. A
// document without the system variable formats is one a file can hold.
uint32_t FmNewDocument(FmSession *s, const char *path, bool systemFormats) {
  uint32_t doc = FmNewEmptyDocument(s, path), id;
  for (const DefaultParagraphFormat &f : kParagraphFormats) {
    FmAddParagraphFormat(s, doc, f.name, &id);
    FmSetValue(s, doc, id, FmPropFontSize, FmMetricValue(f.fontSize * kPoint));
    FmSetValue(s, doc, id, FmPropSpaceBelow, FmMetricValue(f.spaceBelow * kPoint));
  }
  FmAddTableFormat(s, doc, "Format A", 0x6C0000, &id);
  FmAddTableFormat(s, doc, "Format B", 0x7E0000, &id);
  if (systemFormats)
    for (auto &f : kSystemVariableFormats) FmAddVariableFormat(s, doc, f[0], f[1], 1, &id);
  FmDocData *d = FmFind(s, doc)->data.get();
  uint32_t frame = FmFind(s, d->mainFlow)->children.first;
  uint32_t paragraph = FmAddParagraph(s, frame, "Body");
  d->selection = FmTextRange{{paragraph, 0}, {paragraph, 0}};
  d->modified = false;
  return doc;
}

uint32_t FmNewBook(FmSession *s, const char *path) { return NewOpen(s, ObjBook, path); }

int FmNewCustomDocument(FmSession *s, int32_t width, int32_t height, int32_t columns, int32_t gap,
                        int32_t top, int32_t bottom, int32_t inside, int32_t outside,
                        int32_t sidedness, int32_t visible, uint32_t *out) {
  (void)sidedness;
  (void)visible;
  *out = 0;
  // A page must leave room for text between its margins.
  if (width <= 0 || height <= 0 || columns < 1 || columns > 10 || gap < 0 || top < 0 ||
      bottom < 0 || inside < 0 || outside < 0)
    return FmErrBadArgument;
  if ((int64_t)inside + outside + (int64_t)gap * (columns - 1) >= width ||
      (int64_t)top + bottom >= height)
    return FmErrBadArgument;
  *out = FmNewDocument(s, nullptr);
  return FmOk;
}

bool FmIsBook(FmSession *s, uint32_t id) {
  FmObject *d = FmFindDoc(s, id);
  return d && d->type == ObjBook;
}

bool FmIsModified(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  return d && d->data->modified;
}

std::vector<std::string> FmVariableFormatNames(FmSession *s, uint32_t doc) {
  std::vector<std::string> names;
  FmObject *d = FmFindDoc(s, doc);
  if (!d) return names;
  for (uint32_t f = d->data->variableFormats.first; f; f = FmFind(s, f)->next)
    names.push_back(FmFind(s, f)->name);
  return names;
}

// ---- Files ----------------------------------------------------------------------

// Windows paths are compared without regard to case or slash direction.
std::string FmFoldPath(const char *path) {
  std::string key = path ? path : "";
  for (char &c : key) {
    if (c == '/')
      c = '\\';
    else if (c >= 'A' && c <= 'Z')
      c = (char)(c - 'A' + 'a');
  }
  return key;
}

void FmStoreFile(FmSession *s, const char *path, const std::string &contents) {
  std::string key = FmFoldPath(path);
  s->files[key] = contents;
  s->filePaths[key] = path ? path : "";
}

const std::string *FmFindFile(FmSession *s, const char *path) {
  auto found = s->files.find(FmFoldPath(path));
  return found == s->files.end() ? nullptr : &found->second;
}

bool FmReadNativeFile(const char *native, std::string *contents) {
  contents->clear();
  FILE *file = fopen(native, "rb");
  if (!file) return false;
  char buffer[1 << 16];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) contents->append(buffer, n);
  bool complete = !ferror(file);
  fclose(file);
  return complete;
}

bool FmWriteNativeFile(const char *native, const std::string &contents, std::string *why) {
  std::string temporary = std::string(native) + ".saving";
  FILE *file = fopen(temporary.c_str(), "wb");
  int failure = file ? 0 : errno;
  if (file) {
    if (fwrite(contents.data(), 1, contents.size(), file) != contents.size() || fflush(file) != 0)
      failure = errno ? errno : EIO;
    if (fclose(file) != 0 && !failure) failure = errno ? errno : EIO;
  }
  std::error_code error;
  if (file && !failure) std::filesystem::rename(temporary, native, error);
  if (!failure && !error) return true;
  if (file) remove(temporary.c_str());
  if (why) *why = failure ? strerror(failure) : error.message();
  return false;
}

namespace {

// Where a file's bytes are: the file table, else the real disk when the
// session reads it. Disk files are not kept: a document holds its own bytes
// while it is open, and no longer.
enum FileWhere { FileNone, FileFound, FileUnreadable };

FileWhere LoadFile(FmSession *s, const std::string &path, std::string *bytes) {
  const std::string *stored = FmFindFile(s, path.c_str());
  if (stored) {
    *bytes = *stored;
    return FileFound;
  }
  if (!s->readDisk) return FileNone;
  std::string native = FmPathToNative(path.c_str());
  std::error_code error;
  if (!std::filesystem::is_regular_file(native, error)) return FileNone;
  // A binary FrameMaker file is never read further than the bytes that say
  // so: a book whose chapters have their MIF beside them reads each once.
  FILE *file = fopen(native.c_str(), "rb");
  if (!file) return FileUnreadable;
  char start[16];
  size_t n = fread(start, 1, sizeof start, file);
  fclose(file);
  if (MifIsBinaryFrameMaker(std::string_view(start, n))) {
    bytes->assign(start, n);
    return FileFound;
  }
  return FmReadNativeFile(native.c_str(), bytes) ? FileFound : FileUnreadable;
}

// The MIF file a team saves beside a FrameMaker file: ch1.mif for ch1.fm;
// "" for a path that is already one.
std::string MifBeside(const std::string &path) {
  size_t slash = path.find_last_of("\\/"), dot = path.find_last_of('.');
  size_t stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                    ? path.size()
                    : dot;
  std::string beside = path.substr(0, stem) + ".mif";
  return FmFoldPath(beside.c_str()) == FmFoldPath(path.c_str()) ? std::string() : beside;
}

// Why a file could not be read, in the words the runner prints.
std::string OpenErrorWords(const std::string &path, const MifError &error, bool binaryBook) {
  std::string name = FmPathBaseName(path);
  if (error.code == MifBinary)
    return name + " is a binary FrameMaker " + (binaryBook ? "book" : "document") +
           "; save it as MIF (File > Save As, MIF format) and run again";
  if (error.code == MifNotMif) return name + " is not a MIF file";
  if (error.line) name += ":" + std::to_string(error.line);
  return name + ": " + error.message;
}

// A file that is there but cannot be read is reported; a missing one is
// only remembered, as asking for files that may be missing is common (an
// output template, say).
int OpenFailed(FmSession *s, int code, const std::string &words) {
  s->openError = words;
  if (code != FmErrNoFile) FmReport(s, EventOpenFailed, code, 0, 0, &s->openError);
  return code;
}

}  // namespace

// A file is a MIF document or book by its first statement, whatever its
// name. A FrameMaker file that is not MIF is read from the .mif beside it
// when there is one; the document keeps the name it was asked for, and
// saves under that name go back to the file it was read from. Opening a
// file that is already open answers that document or book.
int FmOpen(FmSession *s, const char *path, uint32_t *out) {
  *out = 0;
  if (!path || !*path) return FmErrBadArgument;
  auto open = s->openByPath.find(FmFoldPath(path));
  if (open != s->openByPath.end()) {
    *out = open->second;
    return FmOk;
  }
  std::string from = path, bytes;
  FileWhere where = LoadFile(s, from, &bytes);
  bool book = false;
  uint32_t version = 0;
  MifError error;
  if (where == FileFound) error = MifReadHeader(bytes, &book, &version);
  if (where == FileNone || (where == FileFound && error.code != MifOk)) {
    std::string beside = MifBeside(from), besideBytes;
    FileWhere found = beside.empty() ? FileNone : LoadFile(s, beside, &besideBytes);
    if (found != FileNone) {
      from = beside;
      where = found;
      bytes.swap(besideBytes);
      if (found == FileFound) error = MifReadHeader(bytes, &book, &version);
    }
  }
  if (where == FileNone) return OpenFailed(s, FmErrNoFile, FmPathBaseName(from) + ": no such file");
  if (where == FileUnreadable)
    return OpenFailed(s, FmErrBadFile, FmPathBaseName(from) + ": cannot be read");
  bool binaryBook = bytes.compare(0, 9, "<BookFile") == 0;
  int result = FmErrBadFile;
  if (error.code == MifOk)
    result = book ? FmMifReadBook(s, path, std::move(bytes), out, &error)
                  : FmMifReadDocument(s, path, std::move(bytes), out, &error);
  if (result != FmOk) return OpenFailed(s, result, OpenErrorWords(from, error, binaryBook));
  FmFindDoc(s, *out)->data->source = from;
  return FmOk;
}

const std::string &FmLastOpenError(FmSession *s) { return s->openError; }

namespace {

int AppendTo(void *context, const char *data, size_t size) {
  static_cast<std::string *>(context)->append(data, size);
  return 1;
}

// Saves go to the file table while the session does not write the disk, and
// for files the table holds; otherwise to the disk, but never over a file
// the document was not read from. `why` gets the system's words for a write
// that failed.
int StoreSaved(FmSession *s, const FmObject *d, const std::string &file,
               const std::string &bytes, std::string *why) {
  if (!s->writeDisk || FmFindFile(s, file.c_str())) {
    FmStoreFile(s, file.c_str(), bytes);
    return FmOk;
  }
  std::string native = FmPathToNative(file.c_str());
  std::error_code error;
  if (FmFoldPath(file.c_str()) != FmFoldPath(d->data->source.c_str()) &&
      std::filesystem::exists(native, error))
    return FmErrNotAllowed;
  return FmWriteNativeFile(native.c_str(), bytes, why) ? FmOk : FmErrCannotWrite;
}

}  // namespace

// Writes the document's current state as MIF under the path ("" is its own
// path); a save under another path renames the document, as Save As does.
// A save that fails leaves the document as it was, modified, and is
// reported.
int FmSave(FmSession *s, uint32_t doc, const char *path, uint32_t *out) {
  *out = 0;
  FmObject *d = FmFindDoc(s, doc);
  if (!d) return FmErrBadDocument;
  if (!path) return FmErrBadArgument;
  std::string target = *path ? path : d->name;
  if (target.empty()) return FmErrBadArgument;
  std::string key = FmFoldPath(target.c_str());
  auto other = s->openByPath.find(key);
  if (other != s->openByPath.end() && other->second != doc) return FmErrNotAllowed;
  bool own = key == FmFoldPath(d->name.c_str());
  std::string file = own && !d->data->source.empty() ? d->data->source : target;
  assert(FmDocumentIsSound(s, doc));
  std::string bytes;
  int written = d->type == ObjBook ? FmMifWriteBook(s, doc, AppendTo, &bytes)
                                   : FmMifWriteDocument(s, doc, AppendTo, &bytes);
  std::string why;
  int result = written ? StoreSaved(s, d, file, bytes, &why) : FmErrBadDocument;
  if (result != FmOk) {
    std::string words = FmPathBaseName(file) + ": could not be written" +
                        (why.empty() ? "" : " (" + why + ")") + "; the file is unchanged";
    FmReport(s, EventSaveFailed, result, 0, doc, &words);
    return result;
  }
  if (!own) {
    if (!d->name.empty()) s->openByPath.erase(FmFoldPath(d->name.c_str()));
    d->name = target;
    s->openByPath[key] = doc;
  }
  d->data->source = file;
  d->data->modified = false;
  FmReport(s, EventSaved, 0, 0, doc, &file);
  *out = doc;
  return FmOk;
}

// Closing drops the document and everything in it; its ids are dead from
// then on. The user's active document or book is cleared when it closes.
int FmClose(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  if (!d) return FmErrBadDocument;
  assert(FmDocumentIsSound(s, doc));
  OpenListRemove(s, d);
  if (s->activeDoc == doc) s->activeDoc = 0;
  if (s->activeBook == doc) s->activeBook = 0;
  for (uint32_t id : d->data->objects) s->objects.erase(id);
  s->objects.erase(doc);
  return FmOk;
}
