// The reference-counting base of the library's COM objects.
//
// ComUltraliteC is IUnknown plus a 32-bit reference count that starts at 1.
// Its table holds, after QueryInterface, AddRef and Release, three slots of
// its own: FindInterface (the per-class answer to QueryInterface), MayDestroy
// and DeleteThis (run the destructor; free the object when bit 0 of the flags
// is set). ImplementComC<I> adds one COM interface I after the reference
// count; I's QueryInterface, AddRef and Release forward to the object's.
//
// Objects are created with new, which answers null when memory runs out, and
// end through Release only. The count is a plain integer: one thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

class ComUltraliteC : public IUnknown {
 public:
  ComUltraliteC() = default;
  ComUltraliteC(const ComUltraliteC &) = delete;
  ComUltraliteC &operator=(const ComUltraliteC &) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override;
  ULONG STDMETHODCALLTYPE AddRef(void) override;
  ULONG STDMETHODCALLTYPE Release(void) override;

  // The interface for iid with one reference added, or null.
  virtual void *FindInterface(REFIID iid);
  virtual int MayDestroy(void);
  virtual void DeleteThis(int flags);

  static void *operator new(size_t size) noexcept;
  static void operator delete(void *block);

 protected:
  virtual ~ComUltraliteC() = default;

  int32_t referenceCount = 1;
};

template <class I, class Base = ComUltraliteC>
class ImplementComC : public Base, public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override {
    return Base::QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef(void) override { return Base::AddRef(); }
  ULONG STDMETHODCALLTYPE Release(void) override { return Base::Release(); }
};
