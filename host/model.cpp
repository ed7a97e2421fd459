// The offline host's model: making sessions, reading and writing properties
// through the property table (host/props.h), named objects, deleting, menus,
// and the editor's rules for each.
#include "host/model.h"

#include <algorithm>
#include <cassert>
#include <filesystem>

#include "host/paths.h"
#include "host/props.h"
#include "util/icu.h"

namespace {

void Destroy(FmSession *s, uint32_t id) {
  s->objects.erase(id);
}

FmDocData *DocData(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  return d ? d->data.get() : nullptr;
}

// ---- Style lists -------------------------------------------------------------------

bool HasStyle(const FmObject *o) {
  return o->type == ObjParagraphFormat || o->type == ObjParagraph;
}

FmProperty *FindStyle(FmObject *o, int32_t prop) {
  if (!o->more) return nullptr;
  for (FmProperty &p : o->more->style)
    if (p.number == prop) return &p;
  return nullptr;
}

// A paragraph gets the record for its style list with its first entry.
void SetStyle(FmObject *o, int32_t prop, const FmValue &value) {
  if (FmProperty *p = FindStyle(o, prop)) {
    p->value = value;
    return;
  }
  if (!o->more) o->more.reset(new FmObjectMore);
  o->more->style.push_back({prop, value});
}

// ---- Reading and writing one property ----------------------------------------------------

// The session is addressed as a null object.
FmObjectType KindOf(const FmObject *o) { return o ? o->type : ObjSession; }

FmValue Get(FmSession *s, FmObject *o, int32_t prop) {
  if (const FmPropRow *row = FmPropRowOf(KindOf(o), prop)) {
    FmValue v = row->get(s, o);
    assert(v.type == row->type);
    return v;
  }
  FmProperty *style = o && HasStyle(o) ? FindStyle(o, prop) : nullptr;
  return style ? style->value : FmValue();
}

// A property the object does not carry takes any write and keeps nothing.
int Set(FmSession *s, FmObject *o, int32_t prop, const FmValue &v) {
  const FmPropRow *row = FmPropRowOf(KindOf(o), prop);
  if (!row) {
    if (o && HasStyle(o) && FmPropIsStyle(prop)) SetStyle(o, prop, v);
    return FmOk;
  }
  if (!row->set) return FmErrReadOnly;
  if (!FmPropAccepts(row, v)) return FmErrBadArgument;
  return row->set(s, o, v);
}

// Resolves (document, object) to the object addressed, or a host error;
// document 0 with object 0 is the session, a null object.
int Address(FmSession *s, uint32_t doc, uint32_t object, FmObject **out) {
  *out = nullptr;
  if (!doc && !object) return FmOk;
  FmObject *o = FmFind(s, object);
  if (!o) return doc && !FmFindDoc(s, doc) ? FmErrBadDocument : FmErrBadObject;
  if (o->type == ObjDocument || o->type == ObjBook) {
    if (doc && doc != object) return FmErrBadObject;
  } else if (o->doc != doc && (o->doc || doc)) {
    return doc && !FmFindDoc(s, doc) ? FmErrBadDocument : FmErrBadObject;
  }
  *out = o;
  return FmOk;
}

// ---- Deleting ---------------------------------------------------------------

// Replaces an anchor cell of a paragraph with the given bytes.
void ReplaceAnchor(FmObject *paragraph, uint32_t id, const std::string &text) {
  FmContent &content = paragraph->content;
  auto found = std::find(content.anchors.begin(), content.anchors.end(), id);
  if (found == content.anchors.end()) return;
  size_t at = FmAnchorOffset(content, found - content.anchors.begin());
  content.anchors.erase(found);
  content.text.erase(at, 1);
  FmInsertText(content, at, text.data(), text.size());
}

void DeleteVariable(FmSession *s, FmObject *v, const std::string &replacement) {
  FmDocData *d = DocData(s, v->doc);
  if (d->variableDeleted) d->variableDeleted(s, v, replacement);
  if (FmObject *p = FmFind(s, v->parent)) ReplaceAnchor(p, v->id, replacement);
  FmLinkVariable(s, v, 0);
  FmChainRemove(s, d->variables, v);
  Destroy(s, v->id);
}

// A user format that variables still use takes them with it: each becomes
// plain text, its format's definition.
int DeleteVariableFormat(FmSession *s, FmObject *f) {
  if (f->isSystem) return FmErrSystemFormat;
  FmDocData *d = DocData(s, f->doc);
  while (!f->more->users.empty())
    DeleteVariable(s, FmFind(s, f->more->users.back()), f->more->definition);
  d->variableFormatNames.erase(f->name);
  FmChainRemove(s, d->variableFormats, f);
  Destroy(s, f->id);
  return FmOk;
}

int DeleteFormat(FmSession *s, FmObject *f) {
  FmDocData *d = DocData(s, f->doc);
  FmFormatNames(d, f->type)->erase(f->name);
  FmChainRemove(s, f->type == ObjParagraphFormat ? d->paragraphFormats : d->tableFormats, f);
  Destroy(s, f->id);
  return FmOk;
}

}  // namespace

// ---- Sessions ------------------------------------------------------------------

const char *const FmMainMenus[3] = {"!MakerMainMenu", "!BookMainMenu", "!QuickMakerMainMenu"};

namespace {

const int kSeparators = 6;  // "Separator1" to "Separator6"

std::vector<uint32_t> OpenChain(FmSession *s, uint32_t first) {
  std::vector<uint32_t> open;
  for (uint32_t d = first; d; d = FmFindDoc(s, d)->data->nextOpen) open.push_back(d);
  return open;
}

}  // namespace

FmSession *FmSessionNew(const char *hostDirectory) {
  FmSession *s = new FmSession;
  s->hostDirectory = hostDirectory ? hostDirectory : QUILLON_HOST_DIRECTORY;
  while (s->hostDirectory.size() > 1 && s->hostDirectory.back() == '/')
    s->hostDirectory.pop_back();  // shown without a trailing separator
  // The editor's converters live in its folder, and ICU is pointed at them
  // before any client starts; the host's own MIF text needs them too.
  std::string icuData = s->hostDirectory + "/icu_data";
  std::error_code error;
  const char *current = IcuGetDataDirectory();
  if ((!current || !*current) && std::filesystem::is_directory(icuData, error))
    IcuSetDataDirectory(FmTextFromClient(FmPathToClient(icuData.c_str())).c_str());
  for (const char *name : FmMainMenus) FmDefineMenu(s, name, name + 1, nullptr);
  for (int i = 1; i <= kSeparators; i++) {
    uint32_t id = FmNewObject(s, ObjSeparator, 0);
    FmFind(s, id)->name = "Separator" + std::to_string(i);
    s->separatorNames[FmFind(s, id)->name] = id;
  }
  return s;
}

void FmSessionFree(FmSession *session) { delete session; }

std::vector<uint32_t> FmOpenDocuments(FmSession *s) { return OpenChain(s, s->firstOpenDoc); }
std::vector<uint32_t> FmOpenBooks(FmSession *s) { return OpenChain(s, s->firstOpenBook); }

// ---- Properties ---------------------------------------------------------------

int FmGetValue(FmSession *s, uint32_t doc, uint32_t object, int32_t prop, FmValue *out) {
  *out = FmValue();
  FmObject *o;
  int error = Address(s, doc, object, &o);
  if (!error) *out = Get(s, o, prop);
  return error;
}

// A change to anything inside a document marks it modified, but for the
// insertion point, which is not part of it.
int FmSetValue(FmSession *s, uint32_t doc, uint32_t object, int32_t prop, const FmValue &value) {
  FmObject *o;
  int error = Address(s, doc, object, &o);
  if (!error) error = Set(s, o, prop, value);
  if (!error && o && o->doc && prop != FmPropTextSelection) FmMarkModified(s, o->doc);
  return error;
}

// The table's rows of the kind in order, then a style list as it is.
int FmGetProps(FmSession *s, uint32_t doc, uint32_t object, std::vector<FmProperty> *out) {
  out->clear();
  FmObject *o;
  int error = Address(s, doc, object, &o);
  if (error) return error;
  size_t count;
  const FmPropRow *rows = FmPropRows(KindOf(o), &count);
  for (size_t i = 0; i < count; i++) out->push_back({rows[i].prop, rows[i].get(s, o)});
  if (o && HasStyle(o) && o->more)
    out->insert(out->end(), o->more->style.begin(), o->more->style.end());
  return FmOk;
}

uint32_t FmGetId(FmSession *s, uint32_t doc, uint32_t object, int32_t prop) {
  return (uint32_t)FmGetInt(s, doc, object, prop);
}

int32_t FmGetInt(FmSession *s, uint32_t doc, uint32_t object, int32_t prop) {
  FmValue v;
  FmGetValue(s, doc, object, prop, &v);
  return FmValueIsNumber(v) ? v.number : 0;
}

std::string FmGetString(FmSession *s, uint32_t doc, uint32_t object, int32_t prop) {
  FmValue v;
  FmGetValue(s, doc, object, prop, &v);
  return v.text;
}

// Applies each entry in order; read-only entries are passed over, so that
// the list one object hands out can be applied to another (a paragraph
// format's list to a paragraph). The first refusal is answered.
int FmSetProps(FmSession *s, uint32_t doc, uint32_t object, const std::vector<FmProperty> &props) {
  int first = FmOk;
  for (const FmProperty &p : props) {
    int error = FmSetValue(s, doc, object, p.number, p.value);
    if (error == FmErrBadDocument || error == FmErrBadObject) return error;
    if (error != FmErrReadOnly && !first) first = error;
  }
  return first;
}

int FmGetNamedObject(FmSession *s, uint32_t doc, int32_t kind, const char *name, uint32_t *out) {
  *out = 0;
  if (!name) return FmErrBadArgument;
  const std::unordered_map<std::string, uint32_t> *names = nullptr;
  if (kind == FmKindMenu)
    names = &s->menuNames;
  else if (kind == FmKindMenuSeparator)
    names = &s->separatorNames;
  else if (kind == FmKindCommand)
    names = &s->commandNames;
  else if (doc) {
    FmDocData *d = DocData(s, doc);
    if (!d) return FmErrBadDocument;
    if (kind == FmKindVariableFormat)
      names = &d->variableFormatNames;
    else if (kind == FmKindParagraphFormat)
      names = &d->paragraphFormatNames;
    else if (kind == FmKindTableFormat)
      names = &d->tableFormatNames;
  }
  if (!names) return FmErrNotFound;  // the session holds no formats
  auto found = names->find(name);
  if (found == names->end()) return FmErrNotFound;
  *out = found->second;
  return FmOk;
}

int FmDeleteObject(FmSession *s, uint32_t doc, uint32_t object) {
  FmObject *o = FmFindIn(s, doc, object);
  if (!o) return FmFindDoc(s, doc) ? FmErrBadObject : FmErrBadDocument;
  int error = FmErrNotAllowed;
  switch (o->type) {
    case ObjVariableFormat:
      error = DeleteVariableFormat(s, o);
      break;
    case ObjParagraphFormat:
    case ObjTableFormat:
      error = DeleteFormat(s, o);
      break;
    case ObjVariable:
      DeleteVariable(s, o, std::string());
      error = FmOk;
      break;
    default:
      break;
  }
  if (!error) FmMarkModified(s, doc);
  return error;
}

// ---- Menus and commands -------------------------------------------------------

int FmDefineMenu(FmSession *s, const char *tag, const char *label, uint32_t *out) {
  if (out) *out = 0;
  if (!tag || !*tag || !label) return FmErrBadArgument;
  uint32_t &id = s->menuNames[tag];
  if (!id) {  // defining a tag again answers the menu that has it
    id = FmNewObject(s, ObjMenu, 0);
    FmFind(s, id)->name = tag;
    FmFind(s, id)->more->label = label;
  }
  if (out) *out = id;
  return FmOk;
}

std::vector<uint32_t> FmMenuItems(FmSession *s, uint32_t menu) {
  FmObject *m = FmFind(s, menu);
  return m && m->type == ObjMenu ? m->more->items : std::vector<uint32_t>();
}

namespace {

bool MenuContains(FmSession *s, uint32_t menu, uint32_t item, int depth) {
  FmObject *m = FmFind(s, menu);
  if (!m || m->type != ObjMenu || depth > 64) return false;
  for (uint32_t child : m->more->items)
    if (child == item || MenuContains(s, child, item, depth + 1)) return true;
  return false;
}

int32_t CommandOfLabel(FmSession *s, uint32_t menu, const char *label, int depth) {
  FmObject *m = FmFind(s, menu);
  if (!m || m->type != ObjMenu || depth > 32) return -1;
  for (uint32_t item : m->more->items) {
    FmObject *i = FmFind(s, item);
    if (i->type == ObjCommand && i->more->label == label) return i->commandNumber;
    int32_t found = i->type == ObjMenu ? CommandOfLabel(s, item, label, depth + 1) : -1;
    if (found >= 0) return found;
  }
  return -1;
}

}  // namespace

int32_t FmCommandOfLabel(FmSession *s, uint32_t menu, const char *label) {
  return label ? CommandOfLabel(s, menu, label, 0) : -1;
}

// An item stands at most once in a menu: adding it again changes nothing.
// A menu cannot be put inside itself.
int FmAddToMenu(FmSession *s, uint32_t menu, uint32_t item) {
  FmObject *m = FmFind(s, menu);
  FmObject *i = FmFind(s, item);
  if (!m || m->type != ObjMenu || !i) return FmErrBadObject;
  if (i->type != ObjMenu && i->type != ObjCommand && i->type != ObjSeparator) return FmErrBadObject;
  if (item == menu || MenuContains(s, item, menu, 0)) return FmErrBadArgument;
  if (std::find(m->more->items.begin(), m->more->items.end(), item) == m->more->items.end())
    m->more->items.push_back(item);
  i->parent = menu;
  return FmOk;
}

int FmDefineCommand(FmSession *s, int32_t number, const char *tag, const char *label,
                    const char *shortcut, uint32_t *out) {
  *out = 0;
  if (!tag || !*tag || !label || !shortcut) return FmErrBadArgument;
  uint32_t &id = s->commandNames[tag];
  if (!id) id = FmNewObject(s, ObjCommand, 0);
  FmObject *c = FmFind(s, id);
  c->name = tag;
  c->more->label = label;
  c->commandNumber = number;
  *out = id;
  return FmOk;
}
