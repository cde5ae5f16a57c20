// Holds a resting touch at its last reported position until it clearly moves.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/output/report_tables.h"

namespace vexa::touch {

struct LockSlot {
  enum class Mode : uint8_t { idle, pending, armed };

  Mode mode = Mode::idle;
  bool moving = false;
  bool has_moved = false;
  int blended_frames = 0;  // since it first moved
  int still_frames = 0;
  Position anchor;  // where it came to rest
  FixedList<Position, 10> history;
};

struct LockedTouch {
  bool seen = false;      // in the previous frame, or earlier in this one
  ReportPoint reference;  // what was last reported
  TouchState reference_state = TouchState::free;
  LockSlot slot;
};

struct StationaryLock {
  // Squared distances, in output units.
  int64_t lock_limit = 0;
  int64_t relock_limit = 0;
  int64_t still_limit = 0;
  std::array<LockedTouch, id_count> touches;
};

void reset_stationary_lock(StationaryLock& lock, const ProcessorConfig& config);
void apply_stationary_lock(StationaryLock& lock, ReportTables& reports);

}  // namespace vexa::touch
