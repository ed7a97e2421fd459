// The offline host's objects: the table they live in, the chains of
// siblings, and the links between variables and their formats.
#include "host/object.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "host/session.h"

// Looks the id up in the session's table; an id that was never made or has been deleted is absent
// and gives null.
FmObject *FmFind(FmSession *s, uint32_t id) {
  auto found = s->objects.find(id);
  return found != s->objects.end() ? found->second.get() : nullptr;
}

// The trailing `doc` test makes a doc of 0 match nothing, so session-level objects (doc 0) are
// never found this way.
FmObject *FmFindIn(FmSession *s, uint32_t doc, uint32_t id) {
  FmObject *o = FmFind(s, id);
  return o && o->doc == doc && doc ? o : nullptr;
}

// Only records that carry `data` qualify, that is, documents and books; any other object with that
// id gives null.
FmObject *FmFindDoc(FmSession *s, uint32_t doc) {
  FmObject *o = FmFind(s, doc);
  return o && o->data ? o : nullptr;
}

// Takes the id from nextId and then advances it, so no id is handed out twice. The table owns the
// record from here, and later pointers stay valid until it is erased.
uint32_t FmNewObject(FmSession *s, FmObjectType type, uint32_t doc) {
  uint32_t id = s->nextId++;
  FmObject *o = new FmObject;
  s->objects[id].reset(o);
  o->type = type;
  o->id = id;
  o->doc = doc;
  // Only these kinds get an FmObjectMore when made; the getters in host/props.cpp that read `more`
  // rely on it for these kinds.
  if (type == ObjVariableFormat || type == ObjParagraphFormat || type == ObjTableFormat ||
      type == ObjTable || type == ObjMenu || type == ObjCommand || type == ObjSeparator)
    o->more.reset(new FmObjectMore);
  // Session objects (doc 0) and objects of a doc that is not open stay only in the table, with no
  // entry in any document's objects list.
  FmObject *d = doc ? FmFindDoc(s, doc) : nullptr;
  if (!d) return id;
  d->data->objects.push_back(id);
  // A new paragraph is reported to the hook at creation, with its content still empty.
  if (type == ObjParagraph && d->data->paragraphChanging) d->data->paragraphChanging(s, o);
  return id;
}

void FmParagraphChanging(FmSession *s, FmObject *p) {
  // Nothing happens when the paragraph's document is not open or has no hook.
  FmObject *d = FmFindDoc(s, p->doc);
  if (d && d->data->paragraphChanging) d->data->paragraphChanging(s, p);
}

// `after` is 0 or a member of the chain; the object is in no chain yet.
void FmChainInsertAfter(FmSession *s, FmChain &chain, uint32_t after, FmObject *o) {
  assert(!o->prev && !o->next && chain.first != o->id);
  assert(!chain.first == !chain.last);
  assert(!after || (FmFind(s, after)->next ? FmFind(s, FmFind(s, after)->next)->prev == after
                                           : chain.last == after));
  assert(!after || FmFind(s, after)->doc == o->doc);
  // Example: for chain A<->B with o inserted after A, o gets prev A and next B, B.prev becomes o,
  // and A.next becomes o. With after 0 in an empty chain, o.next is 0, so o becomes both first and
  // last.
  o->prev = after;
  o->next = after ? FmFind(s, after)->next : chain.first;
  if (o->next)
    FmFind(s, o->next)->prev = o->id;
  else
    chain.last = o->id;
  if (after)
    FmFind(s, after)->next = o->id;
  else
    chain.first = o->id;
}

// The holder's children are its frames, paragraphs, rows, cells or
// components; each names the holder as its parent but for the components at
// a book's top level, whose parent is 0.
void FmInsertChild(FmSession *s, FmObject *holder, uint32_t after, FmObject *child) {
  // The child must already name the holder as its parent (0 under a book) and live in the holder's
  // document, which is the holder itself when it is a document or book.
  assert(child->parent == (holder->type == ObjBook ? 0 : holder->id));
  assert(child->doc == (holder->data ? holder->id : holder->doc));
  FmChainInsertAfter(s, holder->children, after, child);
}

FmObject *FmNewChild(FmSession *s, FmObjectType type, FmObject *holder) {
  // The document is the holder's own id when the holder carries data. The parent is set before
  // FmInsertChild so that its asserts hold, and the child is appended after the current last.
  FmObject *child = FmFind(s, FmNewObject(s, type, holder->data ? holder->id : holder->doc));
  child->parent = holder->type == ObjBook ? 0 : holder->id;
  FmInsertChild(s, holder, holder->children.last, child);
  return child;
}

void FmChainRemove(FmSession *s, FmChain &chain, FmObject *o) {
  assert(o->prev ? FmFind(s, o->prev)->next == o->id : chain.first == o->id);
  assert(o->next ? FmFind(s, o->next)->prev == o->id : chain.last == o->id);
  if (o->prev)
    FmFind(s, o->prev)->next = o->next;
  else
    chain.first = o->next;
  if (o->next)
    FmFind(s, o->next)->prev = o->prev;
  else
    chain.last = o->prev;
  // Clearing the links lets the object be inserted again, since FmChainInsertAfter asserts that
  // prev and next are 0; parent and the table entry are left alone.
  o->prev = o->next = 0;
}

bool FmChainIsSound(FmSession *s, const FmChain &chain, uint32_t doc) {
  uint32_t before = 0;
  size_t steps = 0;
  // The step count is bounded by the table size, so a cycle returns false instead of looping. An
  // empty chain is sound only if last is also 0.
  for (uint32_t id = chain.first; id; before = id, id = FmFind(s, id)->next) {
    FmObject *o = FmFind(s, id);
    if (!o || o->prev != before || o->doc != doc || ++steps > s->objects.size()) return false;
  }
  return chain.last == before;
}

namespace {

bool ChildrenAreSound(FmSession *s, FmObject *holder) {
  // A book's children are expected to have parent 0, and every other holder's children its own id.
  uint32_t doc = holder->data ? holder->id : holder->doc;
  uint32_t parent = holder->type == ObjBook ? 0 : holder->id;
  if (!FmChainIsSound(s, holder->children, doc)) return false;
  for (uint32_t id = holder->children.first; id; id = FmFind(s, id)->next)
    if (FmFind(s, id)->parent != parent) return false;
  return true;
}

bool NamesAreSound(FmSession *s, const std::unordered_map<std::string, uint32_t> &names,
                   FmObjectType type) {
  // Each name must lead to a live format of that kind whose own name equals the key. A format
  // missing from the map is not detected here.
  for (const auto &entry : names) {
    FmObject *f = FmFind(s, entry.second);
    if (!f || f->type != type || f->name != entry.first) return false;
  }
  return true;
}

// A variable stands in its format's list of users, as many times as it
// points at it: once.
bool LinkIsSound(FmSession *s, FmObject *o) {
  // Both directions are checked. The variable's format must list it exactly once, and every user a
  // format lists must point back at it.
  if (o->type == ObjVariable) {
    FmObject *f = FmFind(s, o->variableFormat);
    return f && std::count(f->more->users.begin(), f->more->users.end(), o->id) == 1;
  }
  if (o->type != ObjVariableFormat) return true;
  for (uint32_t user : o->more->users)
    if (!FmFind(s, user) || FmFind(s, user)->variableFormat != o->id) return false;
  return true;
}

}  // namespace

bool FmDocumentIsSound(FmSession *s, uint32_t doc) {
  FmObject *d = FmFindDoc(s, doc);
  if (!d) return false;
  FmDocData *data = d->data.get();
  // Only the document's own sibling chains are walked here; the children of each object are
  // checked in the loop below.
  for (const FmChain *chain : {&data->variableFormats, &data->variables, &data->tables,
                               &data->paragraphFormats, &data->tableFormats})
    if (!FmChainIsSound(s, *chain, doc)) return false;
  if (!ChildrenAreSound(s, d)) return false;
  for (uint32_t id : data->objects) {
    FmObject *o = FmFind(s, id);
    // Ids of deleted objects that are still in the objects list are skipped, not failed.
    if (o && (!ChildrenAreSound(s, o) || !LinkIsSound(s, o))) return false;
  }
  return NamesAreSound(s, data->variableFormatNames, ObjVariableFormat) &&
         NamesAreSound(s, data->paragraphFormatNames, ObjParagraphFormat) &&
         NamesAreSound(s, data->tableFormatNames, ObjTableFormat);
}

size_t FmAnchorsBefore(const FmContent &c, size_t at) {
  // Example: for text "a\0b\0", at 2 gives 1 anchor. An offset at or past the end gives all
  // anchors without scanning.
  if (at >= c.text.size()) return c.anchors.size();
  return (size_t)std::count(c.text.begin(), c.text.begin() + at, '\0');
}

size_t FmAnchorOffset(const FmContent &c, size_t index) {
  assert(index < c.anchors.size());
  size_t at = 0;
  // Finds the (index+1)th zero byte. Example: for "a\0b\0", index 1 returns 3. This relies on the
  // zero bytes matching `anchors` in count.
  for (size_t seen = 0;; at++)
    if (!c.text[at] && seen++ == index) return at;
}

void FmInsertText(FmContent &c, size_t at, const char *bytes, size_t length) {
  // Takes the fast path when the bytes hold no zero. Otherwise zeros are stripped so they cannot
  // be read as anchors; "x\0y" inserts "xy".
  if (!memchr(bytes, 0, length)) {
    c.text.insert(at, bytes, length);
    return;
  }
  std::string text(bytes, length);
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  c.text.insert(at, text);
}

void FmInsertAnchor(FmContent &c, size_t at, uint32_t id) {
  // The anchor's index is counted before its byte goes in, keeping anchors in text order. Example:
  // for text "a\0b" with anchors [7], inserting 9 at 3 gives index 1, anchors [7,9] and text
  // "a\0b\0".
  c.anchors.insert(c.anchors.begin() + FmAnchorsBefore(c, at), id);
  c.text.insert(at, 1, '\0');
}

void FmLinkVariable(FmSession *s, FmObject *v, uint32_t format) {
  if (FmObject *old = FmFind(s, v->variableFormat)) {
    // From the back: a format loses its variables last first when deleted.
    auto &users = old->more->users;
    auto at = std::find(users.rbegin(), users.rend(), v->id);
    assert(at != users.rend());
    // std::next(at).base() turns the reverse iterator into the forward iterator at the same
    // element. Relinking to the same format moves the variable to the end of users.
    users.erase(std::next(at).base());
  }
  v->variableFormat = format;
  // A format of 0 or an unknown format is still stored in variableFormat, but no list records the
  // variable.
  if (FmObject *f = FmFind(s, format)) f->more->users.push_back(v->id);
}

void FmMarkModified(FmSession *s, uint32_t doc) {
  // This is a no-op for a doc that is not open.
  if (FmObject *d = FmFindDoc(s, doc)) d->data->modified = true;
}

std::unordered_map<std::string, uint32_t> *FmFormatNames(FmDocData *data, FmObjectType type) {
  // Any kind other than the three format kinds has no name map and gets null.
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
