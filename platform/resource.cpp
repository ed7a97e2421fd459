// Module resources and version information for non-Windows builds.
#ifndef _WIN32

#include "platform/resource.h"

#include <elf.h>
#include <limits.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

struct ResourceEntry {
  bool typeIsId, nameIsId;
  WORD typeId, nameId;
  const uint8_t *typeName, *nameName;  // UTF-16LE, zero-terminated, inside the section
  const uint8_t *data;
  DWORD size;
};

namespace {

const uint64_t kSectionLimit = 16u << 20;  // more than any resource section we build

// The resources of one module file, read once and kept while this code is loaded.
struct ModuleResources {
  ModuleResources *next;
  char path[PATH_MAX];
  uint8_t *section;
  uint32_t count;
  ResourceEntry *entries;
};

pthread_mutex_t cacheLock = PTHREAD_MUTEX_INITIALIZER;
ModuleResources *cache;

uint16_t Read16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t *p) { return Read16(p) | (uint32_t)Read16(p + 2) << 16; }
size_t Align4(size_t offset) { return (offset + 3) & ~(size_t)3; }

// ---- The ".rsrc" section of an ELF file ------------------------------------------

bool ReadAt(FILE *file, uint64_t offset, void *buffer, size_t size) {
  return fseeko(file, (off_t)offset, SEEK_SET) == 0 && fread(buffer, 1, size, file) == size;
}

bool IsResourceSection(FILE *file, const Elf64_Shdr &names, const Elf64_Shdr &section) {
  static const char kName[] = ".rsrc";
  char name[sizeof kName];
  return section.sh_type != SHT_NOBITS && section.sh_name + sizeof kName <= names.sh_size &&
         ReadAt(file, names.sh_offset + section.sh_name, name, sizeof name) &&
         memcmp(name, kName, sizeof kName) == 0;
}

// The section's bytes in a new block, or null.
uint8_t *ReadSection(FILE *file, uint32_t *size) {
  Elf64_Ehdr header;
  if (!ReadAt(file, 0, &header, sizeof header) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum)
    return nullptr;
  Elf64_Shdr names;
  if (!ReadAt(file, header.e_shoff + (uint64_t)header.e_shstrndx * sizeof names, &names, sizeof names))
    return nullptr;
  for (uint32_t i = 0; i < header.e_shnum; i++) {
    Elf64_Shdr section;
    if (!ReadAt(file, header.e_shoff + (uint64_t)i * sizeof section, &section, sizeof section))
      return nullptr;
    if (!IsResourceSection(file, names, section) || section.sh_size > kSectionLimit) continue;
    uint8_t *bytes = static_cast<uint8_t *>(malloc(section.sh_size ? section.sh_size : 1));
    if (bytes && ReadAt(file, section.sh_offset, bytes, section.sh_size)) {
      *size = (uint32_t)section.sh_size;
      return bytes;
    }
    free(bytes);
    return nullptr;
  }
  return nullptr;
}

// ---- Entries of a compiled resource file -------------------------------------------

// An identifier (0xFFFF, then the number) or a zero-terminated UTF-16 name.
bool ReadName(const uint8_t *&p, const uint8_t *end, bool *isId, WORD *id, const uint8_t **name) {
  if (p + 4 <= end && Read16(p) == 0xFFFF) {
    *isId = true;
    *id = Read16(p + 2);
    p += 4;
    return true;
  }
  *isId = false;
  *name = p;
  while (p + 2 <= end && Read16(p) != 0) p += 2;
  if (p + 2 > end) return false;
  p += 2;
  return true;
}

// Parses the section into `entries` (when given); the number of entries. A
// malformed entry ends the list.
uint32_t ParseEntries(const uint8_t *section, uint32_t size, ResourceEntry *entries) {
  uint32_t count = 0;
  for (size_t offset = 0; offset + 8 <= size;) {
    const uint8_t *header = section + offset;
    uint32_t dataSize = Read32(header), headerSize = Read32(header + 4);
    if (headerSize < 16 || headerSize > size - offset || dataSize > size - offset - headerSize) break;
    const uint8_t *p = header + 8, *end = header + headerSize;
    ResourceEntry entry = {};
    if (!ReadName(p, end, &entry.typeIsId, &entry.typeId, &entry.typeName) ||
        !ReadName(p, end, &entry.nameIsId, &entry.nameId, &entry.nameName))
      break;
    entry.data = end;
    entry.size = dataSize;
    bool placeholder = entry.typeIsId && entry.typeId == 0 && dataSize == 0;  // the file's first entry
    if (!placeholder) {
      if (entries) entries[count] = entry;
      count++;
    }
    offset = Align4(offset + headerSize + dataSize);
  }
  return count;
}

ModuleResources *LoadModuleResources(const char *path) {
  FILE *file = fopen(path, "rb");
  if (!file) return nullptr;
  uint32_t size = 0;
  uint8_t *section = ReadSection(file, &size);
  fclose(file);
  if (!section) return nullptr;
  uint32_t count = ParseEntries(section, size, nullptr);
  ModuleResources *module = static_cast<ModuleResources *>(calloc(1, sizeof(ModuleResources)));
  ResourceEntry *entries = static_cast<ResourceEntry *>(calloc(count ? count : 1, sizeof(ResourceEntry)));
  if (!module || !entries) {
    free(module);
    free(entries);
    free(section);
    return nullptr;
  }
  snprintf(module->path, sizeof module->path, "%s", path);
  module->section = section;
  module->count = ParseEntries(section, size, entries);
  module->entries = entries;
  return module;
}

// The cache belongs to the module this code is linked into: when a library
// holding it is unloaded, the cache goes with it, as a Windows module's
// resources go with the module.
__attribute__((destructor)) void FreeResourceCache() {
  while (ModuleResources *module = cache) {
    cache = module->next;
    free(module->entries);
    free(module->section);
    free(module);
  }
}

// The resources of a module file, loaded on first use.
const ModuleResources *ResourcesOf(const char *path) {
  pthread_mutex_lock(&cacheLock);
  ModuleResources *module = cache;
  while (module && strcmp(module->path, path) != 0) module = module->next;
  if (!module && (module = LoadModuleResources(path))) {
    module->next = cache;
    cache = module;
  }
  pthread_mutex_unlock(&cacheLock);
  return module;
}

const ModuleResources *ResourcesOfModule(HMODULE module) {
  char path[PATH_MAX];
  DWORD length = GetModuleFileNameA(module, path, sizeof path);
  return length && length < sizeof path ? ResourcesOf(path) : nullptr;
}

int UpperAscii(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// A UTF-16 name against a byte text, ignoring the case of ASCII letters.
bool SameName(const uint8_t *utf16, const char *text) {
  for (;; utf16 += 2, text++) {
    uint16_t unit = Read16(utf16);
    if (UpperAscii(unit) != UpperAscii((unsigned char)*text)) return false;
    if (unit == 0) return true;
  }
}

bool Matches(bool isId, WORD id, const uint8_t *name, const char *wanted) {
  if (IS_INTRESOURCE(wanted)) return isId && id == (WORD)(uintptr_t)wanted;
  if (wanted[0] == '#') return isId && id == (WORD)atoi(wanted + 1);
  return !isId && SameName(name, wanted);
}

HRSRC FindIn(const ModuleResources *module, const char *name, const char *type) {
  if (!module || !name || !type) return nullptr;
  for (uint32_t i = 0; i < module->count; i++) {
    const ResourceEntry &entry = module->entries[i];
    if (Matches(entry.typeIsId, entry.typeId, entry.typeName, type) &&
        Matches(entry.nameIsId, entry.nameId, entry.nameName, name))
      return &entry;
  }
  return nullptr;
}

HRSRC VersionResource(const char *fileName) {
  return fileName ? FindIn(ResourcesOf(fileName), MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION)
                  : nullptr;
}

// ---- Version information blocks ----------------------------------------------------
// Each block: length, value length, type (1: text), a UTF-16 key, then the
// value and the child blocks, each on a 4-byte boundary of the resource.

struct VersionNode {
  const uint8_t *start, *key, *value, *children, *end;
  uint16_t valueLength, type;
};

const uint8_t *AlignIn(const uint8_t *base, const uint8_t *p) {
  return base + Align4((size_t)(p - base));
}

bool ReadNode(const uint8_t *base, const uint8_t *p, const uint8_t *limit, VersionNode *node) {
  if (p + 6 > limit) return false;
  uint16_t length = Read16(p);
  if (length < 6 || length > limit - p) return false;
  node->start = p;
  node->end = p + length;
  node->valueLength = Read16(p + 2);
  node->type = Read16(p + 4);
  node->key = p + 6;
  const uint8_t *q = node->key;
  while (q + 2 <= node->end && Read16(q) != 0) q += 2;
  if (q + 2 > node->end) return false;
  node->value = AlignIn(base, q + 2);
  size_t valueBytes = node->type == 1 ? 2u * node->valueLength : node->valueLength;
  if (node->value > node->end || valueBytes > (size_t)(node->end - node->value)) return false;
  node->children = AlignIn(base, node->value + valueBytes);
  if (node->children > node->end) node->children = node->end;
  return true;
}

// Turns every text value of the tree into a zero-terminated text in the ANSI
// code page, in place: one byte for each UTF-16 unit always fits.
void ValuesToAnsi(const uint8_t *base, const VersionNode &node) {
  if (node.type == 1 && node.valueLength) {
    char *out = reinterpret_cast<char *>(const_cast<uint8_t *>(node.value));
    uint16_t i = 0;
    for (; i + 1 < node.valueLength; i++) {
      WCHAR unit = Read16(node.value + 2 * i);
      if (!unit || WideCharToMultiByte(CP_ACP, 0, &unit, 1, out + i, 1, "?", nullptr) != 1) break;
    }
    out[i] = 0;
  }
  VersionNode child;
  for (const uint8_t *p = node.children; ReadNode(base, p, node.end, &child); p = AlignIn(base, child.end))
    ValuesToAnsi(base, child);
}

// The child of `parent` whose key is the `length` bytes at `name`.
bool FindChild(const uint8_t *base, VersionNode parent, const char *name, size_t length,
               VersionNode *found) {
  for (const uint8_t *p = parent.children; ReadNode(base, p, parent.end, found);
       p = AlignIn(base, found->end)) {
    size_t i = 0;
    while (i < length && UpperAscii(Read16(found->key + 2 * i)) == UpperAscii((unsigned char)name[i]))
      i++;
    if (i == length && Read16(found->key + 2 * i) == 0) return true;
  }
  return false;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, const char *name, const char *type) {
  return FindIn(ResourcesOfModule(module), name, type);
}

DWORD SizeofResource(HMODULE, HRSRC resource) { return resource ? resource->size : 0; }

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource ? const_cast<uint8_t *>(resource->data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD GetFileVersionInfoSizeA(const char *fileName, DWORD *handle) {
  if (handle) *handle = 0;
  HRSRC resource = VersionResource(fileName);
  return resource ? resource->size : 0;
}

BOOL GetFileVersionInfoA(const char *fileName, DWORD, DWORD size, LPVOID data) {
  HRSRC resource = VersionResource(fileName);
  if (!resource || !data || size < resource->size) return FALSE;
  memcpy(data, resource->data, resource->size);
  const uint8_t *base = static_cast<const uint8_t *>(data);
  VersionNode root;
  if (ReadNode(base, base, base + resource->size, &root)) ValuesToAnsi(base, root);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, const char *subBlock, LPVOID *buffer, UINT *length) {
  if (!block || !subBlock || !buffer || !length) return FALSE;
  const uint8_t *base = static_cast<const uint8_t *>(block);
  VersionNode node;
  if (!ReadNode(base, base, base + Read16(base), &node)) return FALSE;
  for (const char *p = subBlock; *p;) {
    if (*p == '\\') {
      p++;
      continue;
    }
    size_t part = strcspn(p, "\\");
    if (!FindChild(base, node, p, part, &node)) return FALSE;
    p += part;
  }
  *buffer = const_cast<uint8_t *>(node.value);
  *length = node.type == 1 ? (UINT)strnlen((const char *)node.value, node.valueLength) + 1
                           : node.valueLength;
  return node.valueLength != 0;
}

#endif
