// The parts of the record handler, for each other.
#pragma once

#include "Tessell2/runtime/engine.h"

namespace vexa::engine {

// Whether a record needs the steps that follow.
enum class Handling { go_on, done };

Handling handle_host_command(Engine& engine, const HostCommand& command);
Handling dispatch_pending_test(Engine& engine);

// Wakes an idle chip. False after a failure, as succeeded() is.
bool wake_first(Engine& engine);

// The steps of the states.
void handle_bring_up(Engine& engine, const EngineRecord& record);
void handle_transition(Engine& engine, const EngineRecord& record);
void handle_active(Engine& engine, const EngineRecord& record);
void handle_idle(Engine& engine, const EngineRecord& record);
void handle_frequency_scan(Engine& engine, const EngineRecord& record);

// An engine with variant::has_extra_records defines these, for what only its chip can do. The first
// gives nothing for a command that is not one of those; the second sees records in every state.
std::optional<Handling> handle_extra_command(Engine& engine, const HostCommand& command);
Handling handle_extra_record(Engine& engine, const EngineRecord& record);

}  // namespace vexa::engine
