// The exports of the libraries that the bridge loads.
#pragma once

#include "vexa/engine.h"
#include "vexa/touch.h"

namespace vexa::bridge {

struct EngineEntryPoints {
  decltype(&Tessell_Init) init = nullptr;
  decltype(&Tessell_CopyData) copy_data = nullptr;
  decltype(&Tessell_Interrupt) interrupt = nullptr;
  decltype(&Tessell_GetConfig) get_config = nullptr;
  decltype(&Tessell_SetConfig) set_config = nullptr;
  decltype(&Tessell_Ctrl) ctrl = nullptr;
  decltype(&Tessell_LoadTLConfig) load_config = nullptr;
  decltype(&Tessell_CheckTLCompatibility) check_compatibility = nullptr;
};

// All null in touch mode without a library.
struct TouchEntryPoints {
  decltype(&TouchInit) init = nullptr;
  decltype(&TouchAddFrame) add_frame = nullptr;
  decltype(&TouchCommand) command = nullptr;
};

}  // namespace vexa::bridge
