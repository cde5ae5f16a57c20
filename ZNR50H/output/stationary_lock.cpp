/*
 * Keeps a small state machine for each id, which decides whether a point is reported as it is,
 * eased, or replaced by the last one reported. lock_point() takes the points of a report in order:
 * it first updates the slot, then lets hold_point() alter the point, and last stores the outcome
 * as the reference for the next. An armed slot alternates between resting, measured from its
 * anchor, and moving, judged from its recent history.
 */
#include "ZNR50H/output/stationary_lock.h"

#include "ZNR50H/output/recent.h"
#include "ZNR50H/output/smoothing.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

using Mode = LockSlot::Mode;

// The least that frees a resting touch, however small the configured limit: a step of (2, 1) gives
// 5 and holds, while (2, 2) gives 8.
constexpr int64_t min_release_limit = 6;  // a squared distance
constexpr int frames_to_rest = 16;
constexpr int blend_frames = 3;

// How far a point is drawn back toward the reference, as a strength of blend_position().
constexpr int halfway = 1;
constexpr int three_quarters = 3;

void blend_point(Position& position, Position reference, int strength) {
  position = blend_position(reference, position, strength);
}

// Once a touch has moved, the relock limit applies for as long as its slot lives, even when it
// rests again.
int64_t hold_limit(const StationaryLock& lock, const LockSlot& slot) {
  return slot.has_moved ? lock.relock_limit : lock.lock_limit;
}

void push_lock_history(LockSlot& slot, Position position) { push_recent(slot.history, position); }

void follow_resting(const StationaryLock& lock, LockedTouch& touch, Position& position) {
  LockSlot& slot = touch.slot;
  // Measured from the fixed anchor and not from the previous point, so a slow drift adds up and
  // frees the touch in the end.
  if (squared_distance(position, slot.anchor) >
      std::max(hold_limit(lock, slot), min_release_limit)) {
    if (!slot.has_moved) blend_point(position, touch.reference.position, three_quarters);
    slot.moving = slot.has_moved = true;
  }
  push_lock_history(slot, position);
}

// The history must not be empty, so follow_moving() pushes first. The newest position has to be
// away from both the mean and the oldest one; a touch that has come back to where the history
// begins counts as still.
bool keeps_moving(const StationaryLock& lock, const LockSlot& slot) {
  Position sum;
  for (const Position& position : slot.history) sum = sum + position;
  const Position mean{sum.x / slot.history.size(), sum.y / slot.history.size()};
  const Position newest = recent(slot.history);
  return squared_distance(newest, mean) > lock.still_limit &&
         squared_distance(newest, slot.history[0]) > lock.still_limit;
}

// The first frames of motion are eased, so that the touch does not leap out of its lock.
void follow_moving(const StationaryLock& lock, LockedTouch& touch, Position& position) {
  LockSlot& slot = touch.slot;
  push_lock_history(slot, position);
  const bool moves = keeps_moving(lock, slot);
  slot.still_frames = moves ? 0 : slot.still_frames + 1;
  // Only an unbroken run of still points brings the touch to rest, since one moving point sets the
  // count back to 0.
  if (slot.still_frames == frames_to_rest) {
    slot.moving = false;
    slot.still_frames = 0;
    // The anchor is the position before the easing below.
    slot.anchor = position;
    slot.history.clear();
  }
  // The count is not cleared when the touch comes to rest, so a later start from the same slot is
  // not eased again.
  if (slot.blended_frames < blend_frames) {
    const bool first = moves && slot.blended_frames == 0;
    blend_point(position, touch.reference.position, first ? three_quarters : halfway);
    ++slot.blended_frames;
  }
}

void update_lock_state(const StationaryLock& lock, LockedTouch& touch, Position& position) {
  if (touch.slot.moving) {
    follow_moving(lock, touch, position);
  } else {
    follow_resting(lock, touch, position);
  }
}

// Within the limit the last report is repeated, shape included, so the output does not change at
// all. Beyond it, or after a tentative reference, the point goes half of the way.
void hold_point(const StationaryLock& lock, const LockedTouch& touch, ReportPoint& point) {
  if (touch.slot.moving || !touch.seen) return;
  const ReportPoint& reference = touch.reference;
  if (touch.reference_state == TouchState::tentative ||
      squared_distance(reference.position, point.position) > hold_limit(lock, touch.slot)) {
    blend_point(point.position, reference.position, halfway);
  } else {
    point.position = reference.position;
    point.shape = reference.shape;
  }
}

void lock_point(const StationaryLock& lock, LockedTouch& touch, TouchState state,
                ReportPoint& point) {
  LockSlot& slot = touch.slot;
  const Mode mode = slot.mode;
  if (mode == Mode::armed) {
    update_lock_state(lock, touch, point.position);
    if (!is_reportable(state)) slot = {};
  } else if (state == TouchState::confirmed) {
    slot = {.mode = Mode::armed, .anchor = point.position};
  } else {
    slot.mode = mode == Mode::idle && is_tentative(state) ? Mode::pending : Mode::idle;
  }
  // Tests the mode from before this point: a touch confirmed straight from idle is reported as it
  // is, while one that was pending is held at once.
  if (mode != Mode::idle && is_reportable(state)) hold_point(lock, touch, point);

  touch.seen = true;
  // Stored after the hold, so that the next point is compared with what was reported and not with
  // what was measured.
  touch.reference = point;
  touch.reference_state = state;
}

void lock_report(const StationaryLock& lock, LockedTouch& touch, TouchReport& report) {
  for (int index = 0; index < report.points.size(); ++index) {
    ReportPoint& point = report.points[index];
    // The wrapped difference stays right when the frame counter overflows: from 4294967295 to 0 it
    // is 1. A point with a repeated frame number is left as it is.
    const bool newer =
        index == 0 || wrap32(point.frame_number - report.points[index - 1].frame_number) > 0;
    if (newer) lock_point(lock, touch, report.state, point);
  }
}

}  // namespace

void reset_stationary_lock(StationaryLock& lock, const ProcessorConfig& config) {
  const float unit_um = (config.panel.y_unit_um + config.panel.x_unit_um) / 2;
  const auto in_units = [&](uint32_t length_um) -> int64_t {
    return truncate32(static_cast<float>(length_um) / unit_um);
  };
  // Cut to whole units before it is squared: 520 um at 50 um a unit gives 10, and a limit of 100.
  const int64_t lock_radius = in_units(config.lock.lock_radius_um);
  const int64_t relock_radius = in_units(config.lock.relock_radius_um);
  lock = {.lock_limit = lock_radius * lock_radius,
          .relock_limit = relock_radius * relock_radius,
          // Not squared, though squared distances are compared with it.
          .still_limit = in_units(config.lock.still_threshold_um)};
}

void apply_stationary_lock(StationaryLock& lock, ReportTables& reports) {
  for (int id = 0; id < id_count; ++id) {
    LockedTouch& touch = lock.touches[id];
    TouchReport* const report = find_id(reports, id);
    if (report && report->shown()) {
      lock_report(lock, touch, *report);
    } else if (report && report->visibility == Visibility::forced_tentative) {
      // The slot and the reference wait unchanged for the next shown report.
      touch.seen = true;
    } else if (touch.seen) {
      touch.seen = false;
      touch.slot = {};
    }
  }
}

}  // namespace vexa::touch
