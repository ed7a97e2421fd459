// The process-wide state of the host connection, kept apart so that code
// which only reads it does not bring in start-up.
#include "runtime/client.h"

ClientConnection ClientState;
