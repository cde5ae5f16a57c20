// From the configuration file to working state. Both run on the receive thread.
#pragma once

namespace vexa::engine {

struct Engine;

// Loads the engine's default file and starts the bring-up. 0 or a negative code.
int init_engine_state(Engine& engine);

// Loads the file in use, identifies the chip and derives all that follows from the settings.
// 0 or a negative code.
int load_and_init_config(Engine& engine);

}  // namespace vexa::engine
