// The interface tables wayland-scanner generates from our description of the data-control
// interfaces, compiled with the rest of the program. The header comes first so that every table
// keeps the external linkage its declaration gives it.
#include "data-control-client-protocol.h"
#include "data-control-protocol.c"
