// The host runtime's single process-wide error code. It lives in the utility
// library because utility operations report into it too (a path asked for in
// an unknown spelling sets -43); the runtime's host wrappers write it on
// every failure and never clear it.
#pragma once

#include <cstdint>

extern int32_t HostErrorCode;  // 0 at load

enum : int32_t { HostErrorBadPathKind = -43 };
