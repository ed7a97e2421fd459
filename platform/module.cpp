// Loaded modules for non-Windows builds.
#ifndef _WIN32

#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/ole.h"

namespace {

// One entry of a built-in export table; a table ends with a null name.
struct SystemExport {
  const char *name;
  FARPROC proc;
};

// A built-in library name and its export table; the address of its kSystemModules entry serves as
// its module handle.
struct SystemModule {
  const char *name;
  const SystemExport *exports;
};

// void (*)(void) converts to and from every function pointer type silently.
template <typename F>
FARPROC Proc(F *function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(function));
}

const SystemExport kOle32Exports[] = {
    {"CoInitialize", Proc(CoInitialize)},
    {"CoUninitialize", Proc(CoUninitialize)},
    {"CoCreateInstance", Proc(CoCreateInstance)},
    {"CoCreateInstanceEx", Proc(CoCreateInstanceEx)},
    {"CoTaskMemAlloc", Proc(CoTaskMemAlloc)},
    {"CoTaskMemFree", Proc(CoTaskMemFree)},
    {nullptr, nullptr}};

// Both spellings share one export table but yield two different handles, each accepted by
// GetProcAddress and FreeLibrary.
const SystemModule kSystemModules[] = {{"ole32.dll", kOle32Exports}, {"ole32", kOle32Exports}};

// Matches the whole name without regard to case, so "OLE32.DLL" is served here while a path ending
// in ole32.dll goes to dlopen.
const SystemModule *SystemModuleNamed(const char *name) {
  for (const SystemModule &module : kSystemModules)
    if (name && strcasecmp(name, module.name) == 0) return &module;
  return nullptr;
}

const SystemModule *SystemModuleOf(HMODULE handle) {
  for (const SystemModule &module : kSystemModules)
    if (handle == &module) return &module;
  return nullptr;
}

HMODULE HandleOf(const SystemModule *module) { return const_cast<SystemModule *>(module); }

// The loaded object behind a handle, found by walking the loader's list so
// that a handle that is not a module is refused instead of dereferenced.
const link_map *LoadedObject(HMODULE handle) {
  // dlinfo with RTLD_DI_LINKMAP gives the program's entry in the loader's object list; the list is
  // rewound to its head before the walk.
  void *program = dlopen(nullptr, RTLD_LAZY);
  link_map *first = nullptr;
  if (!program || dlinfo(program, RTLD_DI_LINKMAP, &first) != 0) return nullptr;
  while (first && first->l_prev) first = first->l_prev;
  for (const link_map *map = first; map; map = map->l_next)
    if (static_cast<const void *>(map) == handle) return map;
  return nullptr;
}

// Absolute path of the running program or of a loaded object.
bool ModulePath(HMODULE module, char *path) {
  const link_map *map = module ? LoadedObject(module) : nullptr;
  if (module && !map) return false;
  // The main program's entry has an empty name, so it and a null module are resolved through
  // /proc/self/exe.
  if (!map || !map->l_name || !*map->l_name) {
    // readlink does not terminate its result; one byte is kept back for the terminator written
    // below.
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX - 1);
    if (length <= 0) return false;
    path[length] = 0;
    return true;
  }
  // realpath resolves relative names and symbolic links; path must hold PATH_MAX bytes.
  return realpath(map->l_name, path) != nullptr;
}

}  // namespace

// The loader's words for the last library that could not be loaded.
static char loadFailure[512];

HMODULE LoadLibraryA(const char *fileName) {
  if (!fileName) return nullptr;
  if (const SystemModule *module = SystemModuleNamed(fileName)) return HandleOf(module);
  // RTLD_NOW resolves every symbol at load time, so a library with missing symbols fails here
  // rather than on first call; RTLD_LOCAL keeps its symbols out of lookups made for other
  // libraries.
  HMODULE module = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char *why = dlerror();
    // Keeps at most 511 bytes of the reason; each later failure overwrites it.
    snprintf(loadFailure, sizeof loadFailure, "%s", why ? why : "cannot be loaded");
    SetLastError(ERROR_MOD_NOT_FOUND);
  }
  return module;
}

DWORD FormatMessageA(DWORD flags, const void *, DWORD messageId, DWORD, char *buffer, DWORD size,
                     void *) {
  if (!buffer || size == 0 || !(flags & FORMAT_MESSAGE_FROM_SYSTEM)) return 0;
  int length = messageId != ERROR_MOD_NOT_FOUND ? snprintf(buffer, size, "error %u", messageId)
               : loadFailure[0] ? snprintf(buffer, size, "%s", loadFailure)
                                : snprintf(buffer, size, "The specified module could not be found.");
  // snprintf answers the untruncated length, so it is capped at size - 1. Example: size 8 and
  // "error 1234" (10 characters) writes "error 1" and answers 7.
  return length < 0 ? 0 : (DWORD)length < size ? (DWORD)length : size - 1;
}

BOOL FreeLibrary(HMODULE module) {
  // Built-in modules are never unloaded.
  if (SystemModuleOf(module)) return TRUE;
  return module && LoadedObject(module) && dlclose(module) == 0;
}

FARPROC GetProcAddress(HMODULE module, const char *procName) {
  if (!procName) return nullptr;
  if (const SystemModule *system = SystemModuleOf(module)) {
    // Names compare case-sensitively here, unlike module names.
    for (const SystemExport *entry = system->exports; entry->name; entry++)
      if (strcmp(entry->name, procName) == 0) return entry->proc;
    return nullptr;
  }
  if (!module || !LoadedObject(module)) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

HMODULE GetModuleHandleA(const char *moduleName) {
  // A null name answers dlopen's handle for the running program.
  if (!moduleName) return dlopen(nullptr, RTLD_LAZY);
  if (const SystemModule *module = SystemModuleNamed(moduleName)) return HandleOf(module);
  // RTLD_NOLOAD answers a handle only for an object already loaded, and null otherwise.
  HMODULE module = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
  if (module) dlclose(module);  // NOLOAD still counted a reference
  return module;
}

DWORD GetModuleFileNameA(HMODULE module, char *fileName, DWORD size) {
  char path[PATH_MAX];
  if (!fileName || size == 0 || !ModulePath(module, path)) return 0;
  size_t length = strlen(path);
  // Example: size 5 and "/usr/bin/app" give "/usr" plus terminator and answer 5, which lets a
  // caller tell truncation from a fit.
  if (length >= size) {
    memcpy(fileName, path, size - 1);
    fileName[size - 1] = 0;
    return size;
  }
  memcpy(fileName, path, length + 1);
  return (DWORD)length;
}

#endif
