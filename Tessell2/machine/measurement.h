// What the manufacturing tests and the sensor tuning have in common: each sets the chip up in its
// own way, measures only on that set-up, and reports what it finds.
#pragma once

#include "Tessell2/machine/machine.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {

// For a new request. A single test that it interrupts is over, and no longer pending.
void drop_running_test(Engine& engine);

// Before a request's first set-up. If the machine has an unfinished one, sets the chip up again
// from its configuration. 0 or -1.
int undo_unfinished_setup(Engine& engine);

// Tells the board to leave the drive or the sense test. 0 or -1.
int end_board_test(const ChipDriver& chip, EngineState test);

// Whether the record echoes the newest set-up's marker, and not that of one it has replaced.
bool confirms_setup(MessageRing& ring, const EngineRecord& record, Marker marker);

void clear_pending_test(Requests& requests);

// A debug line, in an engine that follows its tests and its tuning step by step.
template <typename... Values>
void trace_measurement([[maybe_unused]] const char* format, [[maybe_unused]] Values... values) {
  if constexpr (!variant::traces_measurements) {
    return;
  } else if constexpr (sizeof...(values) == 0) {
    log_debug("%s", format);
  } else {
    log_debug(format, values...);
  }
}

// {id, word count, data}. 0, or -1 if it is too long.
int send_report(uint16_t id, Bytes data);
// {id, n + 3, 1, index, n, the low 16 bits of the n values}. 0, or -1 if it is too long.
int send_indexed_report(uint16_t id, uint16_t index, std::span<const int32_t> values);

}  // namespace vexa::engine
