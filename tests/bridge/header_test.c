/* The public header compiles as C, and gives a host the layout that the library has. */
#include <stddef.h>

#include "vexa/bridge.h"

_Static_assert(sizeof(void*) != 4 || sizeof(TouchRecord) == 40, "TouchRecord");
_Static_assert(sizeof(void*) != 4 || offsetof(TouchRecord, extra) == 28, "TouchRecord");
