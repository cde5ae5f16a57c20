// A library that owns a thread.
#pragma once

#include "vexa/api.h"

// Starts the thread unless it runs, and returns the number of calls since the load. The thread
// holds a lock that the unload hook needs; the hook then calls `unloaded`.
VEXA_API int VEXA_CALL Probe_Start(void (*unloaded)(), int busy);

// Makes that thread start another one while the library is being unloaded.
VEXA_API void VEXA_CALL Probe_StartLate();
