// The offline host's objects: the table they live in, the chains of
// siblings, and the links between variables and their formats.
#include "host/object.h"

#include <algorithm>

#include "host/session.h"

FmObject *FmFind(FmSession *s, uint32_t id) {
  return id && id < s->objects.size() ? s->objects[id].get() : nullptr;
}

FmObject *FmFindIn(FmSession *s, uint32_t doc, uint32_t id) {
  FmObject *o = FmFind(s, id);
  return o && o->doc == doc && doc ? o : nullptr;
}

FmObject *FmFindDoc(FmSession *s, uint32_t doc) {
  FmObject *o = FmFind(s, doc);
  return o && o->data ? o : nullptr;
}

uint32_t FmNewObject(FmSession *s, FmObjectType type, uint32_t doc) {
  uint32_t id = (uint32_t)s->objects.size();
  s->objects.emplace_back(new FmObject);
  FmObject *o = s->objects.back().get();
  o->type = type;
  o->id = id;
  o->doc = doc;
  if (FmObject *d = doc ? FmFindDoc(s, doc) : nullptr) d->data->objects.push_back(id);
  return id;
}

void FmChainInsertAfter(FmSession *s, FmChain &chain, uint32_t after, FmObject *o) {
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

void FmChainRemove(FmSession *s, FmChain &chain, FmObject *o) {
  if (o->prev)
    FmFind(s, o->prev)->next = o->next;
  else
    chain.first = o->next;
  if (o->next)
    FmFind(s, o->next)->prev = o->prev;
  else
    chain.last = o->prev;
  o->prev = o->next = 0;
}

void FmLinkVariable(FmSession *s, FmObject *v, uint32_t format) {
  if (FmObject *old = FmFind(s, v->variableFormat)) {
    // From the back: a format loses its variables last first when deleted.
    auto &users = old->users;
    auto at = std::find(users.rbegin(), users.rend(), v->id);
    if (at != users.rend()) users.erase(std::next(at).base());
  }
  v->variableFormat = format;
  if (FmObject *f = FmFind(s, format)) f->users.push_back(v->id);
}

void FmMarkModified(FmSession *s, uint32_t doc) {
  if (FmObject *d = FmFindDoc(s, doc)) d->data->modified = true;
}

std::unordered_map<std::string, uint32_t> *FmFormatNames(FmDocData *data, FmObjectType type) {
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
