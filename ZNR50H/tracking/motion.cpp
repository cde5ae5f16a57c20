/*
 * Follows each id from frame to frame, keeping its last position and recent velocities, and notes
 * whether a touch has jumped. For each touch, a new one first stops the old track of its id, then
 * the jump is tested against the old position, and only then does the track move on.
 */
#include "ZNR50H/tracking/motion.h"

#include <cstdlib>
#include <utility>

namespace vexa::touch {
namespace {

// The old position and velocities stay until extrapolate_track starts the track anew.
void stop_track(TrackMotion& track) {
  track.started = false;
  track.peak_speed = {};
}

bool has_jumped(const TrackMotion& track, const TrackerConfig& config, const TrackedTouch& touch) {
  // Positions are compared in steps of 16 output units, so a move of 4096 in x16 is 16 steps, or
  // 256 squared. A track at the zero position never counts as jumped.
  return track.started && track.position16 != Position{} && touch.peak_sum > config.jump_peak_sum &&
         squared_distance(touch.position16 >> 8, track.position16 >> 8) >
             config.jump_distance_squared;
}

void extrapolate_track(TrackMotion& track, const TrackedTouch& touch) {
  if (!track.started) {
    track = {.started = true, .position16 = touch.position16};
    return;
  }
  auto& velocities = track.velocities;
  // Makes room at the front; the oldest velocity drops out. For a missing touch, the front keeps
  // its value and so repeats the last velocity.
  std::copy_backward(velocities.begin(), velocities.end() - 1, velocities.end());
  // A missing touch is taken to go on as it did.
  if (!is_missing(touch.state)) velocities[0] = touch.position16 - track.position16;
  track.position16 = touch.position16;

  track.peak_speed = {};
  for (const Position& velocity : velocities) {
    track.peak_speed = {std::max(track.peak_speed.x, std::abs(velocity.x)),
                        std::max(track.peak_speed.y, std::abs(velocity.y))};
  }
}

}  // namespace

void update_lost_tracks(MotionState& motion, const TrackerConfig& config, const TouchTable& table,
                        int32_t interval) {
  motion.previous_jump = std::exchange(motion.jump, false);
  for (int id = 0; id < id_count; ++id) {
    TrackMotion& track = motion.tracks[id];
    const TrackedTouch* const touch = find_id(table.touches, id);
    // A tentative touch no older than one interval is new, and must not inherit the motion of an
    // earlier touch with the same id.
    if (!touch || (is_tentative(touch->state) && touch->age <= interval)) stop_track(track);
    if (!touch) continue;
    motion.jump = motion.jump || has_jumped(track, config, *touch);
    extrapolate_track(track, *touch);
  }
}

}  // namespace vexa::touch
