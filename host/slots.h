// The slots of the offline host's main interface and the failures a test
// can inject into them: what the face's settings take (host/face.h) and what
// the host's record keeps for each slot (host/faceobject.h).
#pragma once

#include <cstdint>

#include "platform/win32.h"

enum : int { FmSlotCount = 165 };  // IFrameMakerApi0 has slots 0 to 164

enum FmFailureKind {
  FailNone,
  FailHresult,    // the slot answers this HRESULT and does nothing
  FailHostError,  // the slot does nothing and reports this host error
};

// An injected failure for one slot: for the next `remaining` calls, or for
// every call when `remaining` is negative.
struct FmSlotFailure {
  FmFailureKind kind = FailNone;
  HRESULT hresult = 0;
  int32_t hostError = 0;
  int32_t remaining = 0;
};
