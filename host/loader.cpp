// Loading a plug-in library into the offline host as the editor does: the
// library opened, then its F_ApiClientInit called with the library's handle
// and the host object.
#include "host/face.h"
#include "runtime/records.h"

typedef void (*AnyFunction)(void);

typedef int (*ClientInitFn)(HINSTANCE, IUnknown *, IUnknown *, PropValList *);

bool FmHostLoadClient(FmHost *h, const char *path, FmClientLibrary *library, std::string *message) {
  *library = FmClientLibrary();
  library->module = LoadLibraryA(path);
  if (!library->module) {
    *message = std::string("cannot load the plug-in library ") + (path ? path : "(none)");
    return false;
  }
  // Through void (*)(void), the type g++ lets stand for any function.
  ClientInitFn init = reinterpret_cast<ClientInitFn>(
      reinterpret_cast<AnyFunction>(GetProcAddress(library->module, "F_ApiClientInit")));
  if (!init) {
    *message = std::string(path) + " does not export F_ApiClientInit";
    FmHostUnloadClient(library);
    return false;
  }
  library->result =
      init(reinterpret_cast<HINSTANCE>(library->module), FmHostObject(h), nullptr, nullptr);
  if (library->result != 0) {
    *message = "F_ApiClientInit answered " + std::to_string(library->result);
    return false;
  }
  return true;
}

void FmHostUnloadClient(FmClientLibrary *library) {
  if (library->module) FreeLibrary(library->module);
  library->module = nullptr;
}
