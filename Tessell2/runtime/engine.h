// The engine's one state object.
#pragma once

#include "Tessell2/chip/driver.h"
#include "Tessell2/machine/machine.h"
#include "Tessell2/machine/test_modes.h"
#include "Tessell2/machine/tuning.h"
#include "Tessell2/pipeline/pipeline.h"
#include "Tessell2/runtime/descriptor.h"
#include "Tessell2/runtime/lifecycle.h"
#include "Tessell2/runtime/settings_store.h"

namespace vexa::engine {

struct Engine {
  ChipLink link;
  SettingsStore store;

  // The receive thread's own.
  Settings settings;
  ChipDriver chip{link, settings};
  Machine machine;
  Pipeline pipeline{settings, chip.layout, [this] { descriptor.restart_transition(machine); }};
  TestModes tests;
  Tuning tuning;

  // Last, so that the thread is gone before anything that it uses.
  Lifecycle lifecycle;
};

}  // namespace vexa::engine
