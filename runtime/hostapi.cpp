// Host operation wrappers.
#include "runtime/hostapi.h"

int32_t HostErrorCode;
