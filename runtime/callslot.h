// Calling one slot of a COM interface by its number: the interface pointer
// points at an object whose first word points at the table of functions, and
// slot N is called as a plain function with the interface pointer first. The
// slot records of runtime/hostiface.h give the number and the function type,
// so every call is checked against the table's argument order.
#pragma once

#include "platform/win32.h"

template <typename Slot, typename... Args>
HRESULT CallSlot(IUnknown *object, Args... args) {
  typedef typename Slot::Fn Fn;
  Fn *const *table = *reinterpret_cast<Fn *const *const *>(object);
  return table[Slot::number](object, args...);
}
