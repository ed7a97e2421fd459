// The host runtime's single process-wide error code, and the values the
// library sets in it besides the host's own codes. It lives in the utility
// library because utility operations report into it too (a path asked for in
// an unknown spelling sets -43); the runtime's host wrappers write it on
// every failure and never clear it.
#pragma once

#include <cstdint>

extern int32_t HostErrorCode;  // 0 at load

enum : int32_t {
  HostErrorFailed = -1,     // not connected, or the COM call failed
  HostErrorStatusBit = -4,  // PropValListCheckStatus: bit beyond the status words
  HostErrorNoStatus = -5,   // PropValListCheckStatus: no status entry
  HostErrorNoHost = -20,    // the stand-alone connection found no host object
  HostErrorNoMemory = -42,
  HostErrorBadPathKind = -43,  // PathToString: an unknown spelling
  HostErrorBusy = -88,
};
