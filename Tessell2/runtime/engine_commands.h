#pragma once

#include "Tessell2/runtime/message.h"

namespace vexa::engine {

struct Engine;

// Answers a query, sets a working value or notes a request for the record handler. Runs on the
// receive thread while the engine is running and on the host's otherwise, so it touches only what
// those two share.
void handle_engine_command(Engine& engine, const HostCommand& command);

// Refuses a command with fewer words than `count`.
bool require_words(const HostCommand& command, size_t count);

// The low byte is the active rate, the high byte the idle rate.
void set_frame_rates(Engine& engine, uint16_t rates);

}  // namespace vexa::engine
