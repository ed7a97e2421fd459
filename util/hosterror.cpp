// The host runtime's error code.
#include "util/hosterror.h"

int32_t HostErrorCode;
