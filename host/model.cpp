// The offline host's model: properties, named objects, deleting, menus, and
// the editor's rules for each.
#include "host/model.h"

#include <algorithm>

#include "host/paths.h"

namespace {

// ---- Object table -------------------------------------------------------------

void Destroy(FmSession *s, uint32_t id) {
  if (id < s->objects.size()) s->objects[id].reset();
}

FmDocData *DocData(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  return d ? d->data.get() : nullptr;
}

// ---- Names ------------------------------------------------------------------

std::unordered_map<std::string, uint32_t> *NameMap(FmDocData *data, FmObjectType type) {
  switch (type) {
    case ObjVariableFormat:
      return &data->variableFormatNames;
    case ObjParagraphFormat:
      return &data->paragraphFormatNames;
    case ObjTableFormat:
      return &data->tableFormatNames;
    default:
      return nullptr;
  }
}

// A format's new name: refused when empty (or absent) or when another format
// of the same kind already has it; the map follows the rename, so variables
// keep pointing at the format by id.
int RenameFormat(FmSession *s, FmObject *format, const FmValue &value) {
  if (value.type != FmValueString) return FmErrBadArgument;
  if (value.nullText || value.text.empty()) return FmErrBadName;
  auto *names = NameMap(DocData(s, format->doc), format->type);
  auto found = names->find(value.text);
  if (found != names->end()) return found->second == format->id ? FmOk : FmErrDuplicateName;
  names->erase(format->name);
  format->name = value.text;
  (*names)[format->name] = format->id;
  return FmOk;
}

// ---- Values -----------------------------------------------------------------

bool IsNumeric(const FmValue &v) {
  return v.type == FmValueInt || v.type == FmValueId || v.type == FmValueMetric;
}

FmValue RangeValue(const FmTextRange &r) {
  FmValue v;
  v.type = FmValueRange;
  v.range = r;
  return v;
}

FmValue MetricsValue(const std::vector<int32_t> &list) {
  FmValue v;
  v.type = FmValueMetrics;
  v.numbers = list;
  return v;
}

FmValue TextValue(const std::string &text) {
  FmValue v;
  v.type = FmValueString;
  v.text = text;
  return v;
}

// The codes that name structure rather than style: never kept in a
// paragraph's style list when a format's list is applied to it.
bool IsStructural(int32_t prop) { return prop < FmPropFontSize && prop != FmPropName; }

FmProperty *FindStyle(FmObject *o, int32_t prop) {
  for (FmProperty &p : o->props)
    if (p.number == prop) return &p;
  return nullptr;
}

void SetStyle(FmObject *o, int32_t prop, const FmValue &value) {
  if (FmProperty *p = FindStyle(o, prop))
    p->value = value;
  else
    o->props.push_back({prop, value});
}

// ---- Getting ----------------------------------------------------------------

uint32_t FirstOf(const FmChain &c) { return c.first; }

FmValue GetSession(FmSession *s, int32_t prop) {
  switch (prop) {
    case FmPropActiveDoc:
      return FmIdValue(s->activeDoc);
    case FmPropActiveBook:
      return FmIdValue(s->activeBook);
    case FmPropFirstOpenDoc:
      return FmIdValue(s->firstOpenDoc);
    case FmPropFirstOpenBook:
      return FmIdValue(s->firstOpenBook);
    case FmPropHostDirectory:
      return TextValue(FmPathToClient(s->hostDirectory.c_str()));
    case FmPropSessionDisplaying:
      return FmIntValue(s->displaying);
    default:
      return FmValue();
  }
}

FmValue GetDocument(FmObject *o, int32_t prop) {
  FmDocData *d = o->data.get();
  if (d->isBook) {
    switch (prop) {
      case FmPropName:
        return TextValue(o->name);
      case FmPropFirstComponent:
        return FmIdValue(o->children.first);
      case FmPropStatusLine:
        return TextValue(d->statusLine);
      case FmPropNextOpenBook:
        return FmIdValue(d->nextOpen);
      default:
        return FmValue();
    }
  }
  switch (prop) {
    case FmPropName:
      return TextValue(o->name);
    case FmPropNextOpenDoc:
      return FmIdValue(d->nextOpen);
    case FmPropFirstVariable:
      return FmIdValue(FirstOf(d->variables));
    case FmPropFirstVariableFormat:
      return FmIdValue(FirstOf(d->variableFormats));
    case FmPropFirstTable:
      return FmIdValue(FirstOf(d->tables));
    case FmPropFirstParagraphFormat:
      return FmIdValue(FirstOf(d->paragraphFormats));
    case FmPropMainFlow:
      return FmIdValue(d->mainFlow);
    case FmPropTextSelection:
      return RangeValue(d->selection);
    case FmPropDocScanSetting:
      return FmIntValue(d->scanSetting);
    default:
      return FmValue();
  }
}

FmValue GetStyled(FmObject *o, int32_t prop) {
  if (prop == FmPropName) return TextValue(o->type == ObjParagraph ? o->text : o->name);
  if (FmProperty *p = FindStyle(o, prop)) return p->value;
  return FmValue();
}

FmValue GetMenuItem(FmSession *s, FmObject *o, int32_t prop) {
  switch (prop) {
    case FmPropName:
      return TextValue(o->name);
    case FmPropMenuItemLabel:
      return TextValue(o->text);
    case FmPropNextMenuItem: {
      FmObject *menu = FmFind(s, o->parent);
      if (!menu) return FmIdValue(0);
      auto at = std::find(menu->items.begin(), menu->items.end(), o->id);
      return FmIdValue(at != menu->items.end() && at + 1 != menu->items.end() ? *(at + 1) : 0);
    }
    case FmPropFirstMenuItem:
      if (o->type != ObjMenu) return FmValue();
      return FmIdValue(o->items.empty() ? 0 : o->items.front());
    case FmPropCommandNumber:
      return o->type == ObjCommand ? FmIntValue(o->number) : FmValue();
    default:
      return FmValue();
  }
}

FmValue GetObject(FmSession *s, FmObject *o, int32_t prop) {
  switch (o->type) {
    case ObjDocument:
    case ObjBook:
      return GetDocument(o, prop);
    case ObjVariableFormat:
      switch (prop) {
        case FmPropName: {
          FmValue v = TextValue(o->name);
          v.nullText = o->nullName;
          return v;
        }
        case FmPropNextVariableFormat:
          return FmIdValue(o->next);
        case FmPropVariableFormatIsSystem:
          return FmIntValue(o->number);
        case FmPropVariableFormatDefinition:
          return TextValue(o->text);
        default:
          return FmValue();
      }
    case ObjVariable:
      if (prop == FmPropNextVariable) return FmIdValue(o->next);
      if (prop == FmPropVariableFormat) return FmIdValue(o->link);
      return FmValue();
    case ObjParagraphFormat:
      if (prop == FmPropNextParagraphFormat) return FmIdValue(o->next);
      return GetStyled(o, prop);
    case ObjTableFormat:
      if (prop == FmPropName) return TextValue(o->name);
      if (prop == FmPropColumnWidths) return MetricsValue(o->metrics);
      return FmValue();
    case ObjFlow:
      if (prop == FmPropLastTextFrame) return FmIdValue(o->children.last);
      if (prop == FmPropFirstTextFrame) return FmIdValue(o->children.first);
      return FmValue();
    case ObjTextFrame:
    case ObjCell:
      if (prop == FmPropFirstParagraph) return FmIdValue(o->children.first);
      if (prop == FmPropLastParagraph) return FmIdValue(o->children.last);
      if (o->type == ObjCell && prop == FmPropNextCell) return FmIdValue(o->next);
      if (o->type == ObjCell && prop == FmPropCellColumn) return FmIntValue(o->number);
      return FmValue();
    case ObjParagraph:
      if (prop == FmPropParagraphKeepFormat) return FmIntValue(o->number);
      if (prop == FmPropNextParagraph) return FmIdValue(o->next);
      return GetStyled(o, prop);
    case ObjTable:
      switch (prop) {
        case FmPropNextTable:
          return FmIdValue(o->next);
        case FmPropFirstRow:
          return FmIdValue(o->children.first);
        case FmPropColumnWidths:
          return MetricsValue(o->metrics);
        case FmPropNewTableOption:
          return FmIntValue(o->number);
        case FmPropTableFormat:
          return TextValue(o->text);
        default:
          return FmValue();
      }
    case ObjRow:
      if (prop == FmPropNextRow) return FmIdValue(o->next);
      if (prop == FmPropFirstCell) return FmIdValue(o->children.first);
      return FmValue();
    case ObjComponent:
      switch (prop) {
        case FmPropName:
          return TextValue(o->name);
        case FmPropNextComponent:
          return FmIdValue(o->next);
        case FmPropFirstChildComponent:
          return FmIdValue(o->children.first);
        case FmPropParentComponent:
          return FmIdValue(o->parent);
        case FmPropComponentType:
          return FmIntValue(o->number);
        default:
          return FmValue();
      }
    case ObjMenu:
    case ObjCommand:
    case ObjSeparator:
      return GetMenuItem(s, o, prop);
  }
  return FmValue();
}

// ---- Setting ----------------------------------------------------------------

int SetSession(FmSession *s, int32_t prop, const FmValue &v) {
  switch (prop) {
    case FmPropActiveDoc:
    case FmPropActiveBook: {
      if (!IsNumeric(v)) return FmErrBadArgument;
      uint32_t id = (uint32_t)v.number;
      FmObject *d = id ? FmFindDoc(s, id) : nullptr;
      bool book = prop == FmPropActiveBook;
      if (id && (!d || d->data->isBook != book)) return FmErrBadDocument;
      (book ? s->activeBook : s->activeDoc) = id;
      return FmOk;
    }
    case FmPropSessionDisplaying:
      if (!IsNumeric(v)) return FmErrBadArgument;
      s->displaying = v.number ? 1 : 0;
      return FmOk;
    case FmPropFirstOpenDoc:
    case FmPropFirstOpenBook:
    case FmPropHostDirectory:
      return FmErrReadOnly;
    default:
      return FmOk;  // not carried: nothing changes
  }
}

// A location inside a document: 0, or a paragraph of it with an offset that
// is in range or FmOffsetEnd.
bool ValidLoc(FmSession *s, uint32_t doc, const FmTextLoc &loc) {
  if (!loc.object) return true;
  FmObject *p = FmFindIn(s, doc, loc.object);
  if (!p || p->type != ObjParagraph) return false;
  return loc.offset == FmOffsetEnd || (loc.offset >= 0 && (size_t)loc.offset <= p->cells.size());
}

int SetDocument(FmSession *s, FmObject *o, int32_t prop, const FmValue &v) {
  FmDocData *d = o->data.get();
  if (d->isBook) {
    if (prop != FmPropStatusLine) return GetDocument(o, prop).type ? FmErrReadOnly : FmOk;
    if (v.type != FmValueString) return FmErrBadArgument;
    d->statusLine = v.text;
    s->statusLines.push_back(v.text);
    FmReport(s, EventStatusLine, 0, 0, o->id, &d->statusLine);
    return FmOk;
  }
  switch (prop) {
    case FmPropTextSelection:
      if (v.type != FmValueRange) return FmErrBadArgument;
      if (!ValidLoc(s, o->id, v.range.start) || !ValidLoc(s, o->id, v.range.end))
        return FmErrBadArgument;
      d->selection = v.range;
      return FmOk;
    case FmPropDocScanSetting:
      if (!IsNumeric(v)) return FmErrBadArgument;
      d->scanSetting = v.number;
      return FmOk;
    default:
      return GetDocument(o, prop).type ? FmErrReadOnly : FmOk;
  }
}

// Moves a menu item just before `before` in the menu it was last added to;
// before 0 moves it to the end.
int MoveMenuItem(FmSession *s, FmObject *o, const FmValue &v) {
  if (!IsNumeric(v)) return FmErrBadArgument;
  FmObject *menu = FmFind(s, o->parent);
  if (!menu) return FmErrNotAllowed;
  uint32_t before = (uint32_t)v.number;
  if (before == o->id) return FmOk;
  auto &items = menu->items;
  if (before && std::find(items.begin(), items.end(), before) == items.end())
    return FmErrBadArgument;
  items.erase(std::find(items.begin(), items.end(), o->id));
  items.insert(before ? std::find(items.begin(), items.end(), before) : items.end(), o->id);
  return FmOk;
}

int SetVariableFormat(FmSession *s, FmObject *o, int32_t prop, const FmValue &v) {
  switch (prop) {
    case FmPropName: {
      int error = RenameFormat(s, o, v);
      if (!error) o->nullName = false;
      return error;
    }
    case FmPropVariableFormatDefinition:
      if (v.type != FmValueString) return FmErrBadArgument;
      o->text = v.text;
      return FmOk;
    case FmPropNextVariableFormat:
    case FmPropVariableFormatIsSystem:
      return FmErrReadOnly;
    default:
      return FmOk;
  }
}

int SetVariable(FmSession *s, FmObject *o, int32_t prop, const FmValue &v) {
  if (prop == FmPropNextVariable) return FmErrReadOnly;
  if (prop != FmPropVariableFormat) return FmOk;
  if (!IsNumeric(v)) return FmErrBadArgument;
  FmObject *format = FmFindIn(s, o->doc, (uint32_t)v.number);
  if (!format || format->type != ObjVariableFormat) return FmErrBadObject;
  FmLinkVariable(s, o, format->id);
  return FmOk;
}

int SetStyled(FmSession *s, FmObject *o, int32_t prop, const FmValue &v) {
  if (prop == FmPropName) {
    if (o->type == ObjParagraphFormat) return RenameFormat(s, o, v);
    if (v.type != FmValueString) return FmErrBadArgument;
    o->text = v.text;  // a paragraph's format tag
    return FmOk;
  }
  if (IsStructural(prop)) return GetObject(s, o, prop).type ? FmErrReadOnly : FmOk;
  SetStyle(o, prop, v);
  return FmOk;
}

int SetTable(FmObject *o, int32_t prop, const FmValue &v) {
  switch (prop) {
    case FmPropNewTableOption:
      if (!IsNumeric(v)) return FmErrBadArgument;
      o->number = v.number;
      return FmOk;
    case FmPropColumnWidths:
      // The editor keeps one width per column: a list of another length is refused.
      if (v.type != FmValueMetrics && v.type != FmValueInts) return FmErrBadArgument;
      if (v.numbers.size() != o->metrics.size()) return FmErrBadArgument;
      o->metrics = v.numbers;
      return FmOk;
    default:
      return FmOk;
  }
}

int SetObject(FmSession *s, FmObject *o, int32_t prop, const FmValue &v) {
  switch (o->type) {
    case ObjDocument:
    case ObjBook:
      return SetDocument(s, o, prop, v);
    case ObjVariableFormat:
      return SetVariableFormat(s, o, prop, v);
    case ObjVariable:
      return SetVariable(s, o, prop, v);
    case ObjParagraphFormat:
    case ObjParagraph:
      if (o->type == ObjParagraph && prop == FmPropParagraphKeepFormat) {
        if (!IsNumeric(v)) return FmErrBadArgument;
        o->number = v.number;
        return FmOk;
      }
      return SetStyled(s, o, prop, v);
    case ObjTableFormat:
      if (prop != FmPropName) return FmOk;
      return RenameFormat(s, o, v);
    case ObjTable:
      if (prop == FmPropNewTableOption || prop == FmPropColumnWidths) return SetTable(o, prop, v);
      break;
    case ObjMenu:
    case ObjCommand:
    case ObjSeparator:
      if (prop == FmPropNextMenuItem) return MoveMenuItem(s, o, v);
      if (prop == FmPropMenuItemLabel && o->type != ObjSeparator) {
        if (v.type != FmValueString) return FmErrBadArgument;
        o->text = v.text;
        return FmOk;
      }
      break;
    default:
      break;
  }
  return GetObject(s, o, prop).type ? FmErrReadOnly : FmOk;
}

// Resolves (document, object) to the object addressed, or a host error.
int Address(FmSession *s, uint32_t doc, uint32_t object, FmObject **out) {
  *out = nullptr;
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
  auto &cells = paragraph->cells;
  auto at = std::find(cells.begin(), cells.end(), FmAnchorBit | id);
  if (at == cells.end()) return;
  size_t index = at - cells.begin();
  cells.erase(at);
  cells.insert(cells.begin() + index, text.begin(), text.end());
  for (size_t i = index; i < index + text.size(); i++) cells[i] &= 0xFF;
}

void DeleteVariable(FmSession *s, FmObject *v, const std::string &replacement) {
  if (FmObject *p = FmFind(s, v->parent)) ReplaceAnchor(p, v->id, replacement);
  FmLinkVariable(s, v, 0);
  FmChainRemove(s, DocData(s, v->doc)->variables, v);
  Destroy(s, v->id);
}

// A user format that variables still use takes them with it: each becomes
// plain text, its format's definition.
int DeleteVariableFormat(FmSession *s, FmObject *f) {
  if (f->number) return FmErrSystemFormat;
  FmDocData *d = DocData(s, f->doc);
  while (!f->items.empty()) DeleteVariable(s, FmFind(s, f->items.back()), f->text);
  d->variableFormatNames.erase(f->name);
  FmChainRemove(s, d->variableFormats, f);
  Destroy(s, f->id);
  return FmOk;
}

int DeleteFormat(FmSession *s, FmObject *f) {
  FmDocData *d = DocData(s, f->doc);
  NameMap(d, f->type)->erase(f->name);
  FmChainRemove(s, f->type == ObjParagraphFormat ? d->paragraphFormats : d->tableFormats, f);
  Destroy(s, f->id);
  return FmOk;
}

}  // namespace

// ---- Properties ---------------------------------------------------------------

int FmGetValue(FmSession *s, uint32_t doc, uint32_t object, int32_t prop, FmValue *out) {
  *out = FmValue();
  if (!doc && !object) {
    *out = GetSession(s, prop);
    return FmOk;
  }
  FmObject *o;
  int error = Address(s, doc, object, &o);
  if (!error) *out = GetObject(s, o, prop);
  return error;
}

int FmSetValue(FmSession *s, uint32_t doc, uint32_t object, int32_t prop, const FmValue &value) {
  if (!doc && !object) return SetSession(s, prop, value);
  FmObject *o;
  int error = Address(s, doc, object, &o);
  if (error) return error;
  error = SetObject(s, o, prop, value);
  if (!error && o->doc && prop != FmPropTextSelection) FmMarkModified(s, o->doc);
  return error;
}

namespace {

// The properties each kind of object carries, as FmGetProps lists them.
std::vector<int32_t> CarriedProps(FmObject *o) {
  switch (o->type) {
    case ObjDocument:
      return {FmPropName,          FmPropNextOpenDoc,
              FmPropFirstVariable, FmPropFirstVariableFormat,
              FmPropFirstTable,    FmPropFirstParagraphFormat,
              FmPropMainFlow,      FmPropTextSelection,
              FmPropDocScanSetting};
    case ObjBook:
      return {FmPropName, FmPropFirstComponent, FmPropStatusLine, FmPropNextOpenBook};
    case ObjVariableFormat:
      return {FmPropName, FmPropNextVariableFormat, FmPropVariableFormatIsSystem,
              FmPropVariableFormatDefinition};
    case ObjVariable:
      return {FmPropNextVariable, FmPropVariableFormat};
    case ObjParagraphFormat:
      return {FmPropName};  // its style list follows
    case ObjParagraph:
      return {FmPropName, FmPropParagraphKeepFormat};
    case ObjTableFormat:
      return {FmPropName, FmPropColumnWidths};
    case ObjFlow:
      return {FmPropFirstTextFrame, FmPropLastTextFrame};
    case ObjTextFrame:
      return {FmPropFirstParagraph, FmPropLastParagraph};
    case ObjTable:
      return {FmPropNextTable, FmPropFirstRow, FmPropColumnWidths, FmPropNewTableOption,
              FmPropTableFormat};
    case ObjRow:
      return {FmPropNextRow, FmPropFirstCell};
    case ObjCell:
      return {FmPropNextCell, FmPropFirstParagraph, FmPropLastParagraph, FmPropCellColumn};
    case ObjComponent:
      return {FmPropName, FmPropNextComponent, FmPropFirstChildComponent, FmPropParentComponent,
              FmPropComponentType};
    case ObjMenu:
      return {FmPropName, FmPropMenuItemLabel, FmPropNextMenuItem, FmPropFirstMenuItem};
    case ObjCommand:
      return {FmPropName, FmPropMenuItemLabel, FmPropNextMenuItem, FmPropCommandNumber};
    case ObjSeparator:
      return {FmPropName, FmPropNextMenuItem};
  }
  return {};
}

}  // namespace

int FmGetProps(FmSession *s, uint32_t doc, uint32_t object, std::vector<FmProperty> *out) {
  out->clear();
  if (!doc && !object) {
    for (int32_t prop : {FmPropActiveDoc, FmPropActiveBook, FmPropFirstOpenDoc, FmPropHostDirectory,
                         FmPropSessionDisplaying})
      out->push_back({prop, GetSession(s, prop)});
    return FmOk;
  }
  FmObject *o;
  int error = Address(s, doc, object, &o);
  if (error) return error;
  for (int32_t prop : CarriedProps(o)) out->push_back({prop, GetObject(s, o, prop)});
  if (o->type == ObjParagraphFormat || o->type == ObjParagraph)
    out->insert(out->end(), o->props.begin(), o->props.end());
  return FmOk;
}

uint32_t FmGetId(FmSession *s, uint32_t doc, uint32_t object, int32_t prop) {
  return (uint32_t)FmGetInt(s, doc, object, prop);
}

int32_t FmGetInt(FmSession *s, uint32_t doc, uint32_t object, int32_t prop) {
  FmValue v;
  FmGetValue(s, doc, object, prop, &v);
  return IsNumeric(v) ? v.number : 0;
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
    FmFind(s, id)->text = label;
  }
  if (out) *out = id;
  return FmOk;
}

std::vector<uint32_t> FmMenuItems(FmSession *s, uint32_t menu) {
  FmObject *m = FmFind(s, menu);
  return m && m->type == ObjMenu ? m->items : std::vector<uint32_t>();
}

namespace {

bool MenuContains(FmSession *s, uint32_t menu, uint32_t item, int depth) {
  FmObject *m = FmFind(s, menu);
  if (!m || m->type != ObjMenu || depth > 64) return false;
  for (uint32_t child : m->items)
    if (child == item || MenuContains(s, child, item, depth + 1)) return true;
  return false;
}

int32_t CommandOfLabel(FmSession *s, uint32_t menu, const char *label, int depth) {
  FmObject *m = FmFind(s, menu);
  if (!m || m->type != ObjMenu || depth > 32) return -1;
  for (uint32_t item : m->items) {
    FmObject *i = FmFind(s, item);
    if (i->type == ObjCommand && i->text == label) return i->number;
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
  if (std::find(m->items.begin(), m->items.end(), item) == m->items.end()) m->items.push_back(item);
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
  c->text = label;
  c->number = number;
  *out = id;
  return FmOk;
}
