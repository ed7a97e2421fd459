// Reference counting and interface lookup shared by the library's COM objects.
#include "util/combase.h"

#include "util/memory.h"

// The margin Release adds while an object is being destroyed, so that
// references taken and dropped by the destruction cannot end it again.
static const int32_t kDestructionMargin = 100;

HRESULT ComUltraliteC::QueryInterface(REFIID iid, void **object) {
  if (!object) return E_POINTER;
  *object = FindInterface(iid);
  return *object ? S_OK : E_NOINTERFACE;
}

ULONG ComUltraliteC::AddRef(void) { return (ULONG)++referenceCount; }

ULONG ComUltraliteC::Release(void) {
  if (--referenceCount != 0) return (ULONG)referenceCount;
  referenceCount += kDestructionMargin;
  if (MayDestroy()) {
    DeleteThis(1);
    return 0;
  }
  referenceCount -= kDestructionMargin;
  return 0;
}

void *ComUltraliteC::FindInterface(REFIID iid) {
  if (!IsEqualGUID(iid, IID_IUnknown)) return nullptr;
  AddRef();
  return static_cast<IUnknown *>(this);
}

int ComUltraliteC::MayDestroy(void) { return 1; }

void ComUltraliteC::DeleteThis(int flags) {
  if (flags & 1) delete this;
  else this->~ComUltraliteC();
}

void *ComUltraliteC::operator new(size_t size) noexcept { return MemAlloc((uint32_t)size, 0); }

void ComUltraliteC::operator delete(void *block) { MemFree(block); }
