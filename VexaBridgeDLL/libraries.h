// Loading the engines and the touch libraries.
#pragma once

#include <array>
#include <atomic>

#include "VexaBridgeDLL/slot.h"
#include "platform/module.h"

namespace vexa::bridge {

// What the bridge hands to a library as it starts it.
struct LibraryCallbacks {
  TessellSendCallback send_to_chip;
  TessellReportCallback report_to_host;
  TessellLogCallback log_to_host;
};

// One file. Once loaded it stays, and its entry points never change: a thread may still be inside
// a library that another has taken the place of.
template <typename EntryPoints>
struct Library {
  platform::Module module;
  EntryPoints entry_points;
  bool complete = false;  // no export is missing
  std::atomic<bool> has_callbacks = false;
};

struct Libraries {
  platform::Lock loading;
  std::array<Library<EngineEntryPoints>, 4> engines;
  std::array<Library<TouchEntryPoints>, 2> touch_libraries;
  // The engine that was loaded last, in a mode or not. Some of its entry points may be null.
  std::atomic<const EngineEntryPoints*> bound_engine = nullptr;
};

// Vexa_LoadTessell and Vexa_LoadTouchDLL, for the slot that the callbacks serve.
int load_engine(Libraries& libraries, DeviceSlot& slot, const LibraryCallbacks& callbacks,
                int engine_type, int ctrl_value, const char* init_arg);
int load_touch_library(Libraries& libraries, DeviceSlot& slot, const LibraryCallbacks& callbacks,
                       int touch_type, const char* init_arg);

// For the bridge's unloading; no read thread may be running. A library stops its threads as it is
// unloaded in turn, and until then it may still call its callbacks.
void free_libraries(Libraries& libraries);

}  // namespace vexa::bridge
