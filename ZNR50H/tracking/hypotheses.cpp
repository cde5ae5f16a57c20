/*
 * Keeps recent tracking results in a ring, so that a frame can go on from an older one when the
 * last was bad. update_track_states writes the last report into the slot at counter and ages the
 * others. rebuild_previous reads that state, so it has to come before drop_tentative_records,
 * which moves counter on to the slot that the next report overwrites.
 */
#include "ZNR50H/tracking/hypotheses.h"

namespace vexa::touch {
namespace {

void age_hypothesis(TrackHypothesis& hypothesis, int32_t interval, int32_t hold_time) {
  for (StoredTouch& touch : hypothesis.touches) {
    // A touch ages only while it is present; otherwise its lost time grows, and that decides when
    // a lost one is erased.
    int32_t& time = is_missing(touch.state) ? touch.lost_time : touch.age;
    time = later(time, interval);
  }
  hypothesis.touches.erase_if([&](const StoredTouch& touch) {
    return touch.state == TouchState::lost && touch.lost_time >= hold_time;
  });
}

void store_result(TrackHypothesis& hypothesis, const TouchTable& reported,
                  const MotionState& motion) {
  hypothesis.touches.clear();
  hypothesis.confirmed_count =
      reported.count_if([](TouchState state) { return state == TouchState::confirmed; });
  hypothesis.suppressed = reported.suppressed;
  // The confirmed count is kept, but no touches are stored for later frames to match.
  if (reported.suppressed) return;
  for (const TrackedTouch& touch : reported.touches) {
    // The gate is wide after a jump, and a lost touch would catch whatever appears.
    if (motion.jump && touch.state == TouchState::lost) continue;
    // The velocity is looked up by id, so the motion must already include this report.
    hypothesis.touches.push({touch, motion.tracks[touch.id].velocity()});
  }
}

// A touch that has just appeared is as new under every hypothesis.
void share_tentative_records(const TrackHypothesis& newest, TrackHypothesis& older) {
  for (const StoredTouch& touch : newest.touches) {
    if (is_tentative(touch.state) && !find_id(older.touches, touch.id)) older.touches.push(touch);
  }
}

}  // namespace

void update_track_states(HypothesisRing& ring, const TouchTable& reported,
                         const MotionState& motion, int32_t interval, int32_t hold_time) {
  TrackHypothesis& newest = ring.slots[ring.counter];
  store_result(newest, reported, motion);
  for (TrackHypothesis& older : ring.slots) {
    if (&older == &newest) continue;
    age_hypothesis(older, interval, hold_time);
    // An empty hypothesis, such as a suppressed one, stays empty.
    if (!older.touches.empty()) share_tentative_records(newest, older);
  }
}

void drop_tentative_records(HypothesisRing& ring) {
  for (TrackHypothesis& hypothesis : ring.slots) {
    hypothesis.touches.erase_if([](const StoredTouch& touch) { return is_tentative(touch.state); });
  }
  // With a count of 4, counter goes 0, 1, 2, 3 and back to 0.
  ring.counter = ring.slot_of(-1);
}

TouchList rebuild_previous(const HypothesisRing& ring, int frames_back, const TouchList& previous,
                           const TouchList& found, int32_t lost_limit) {
  TouchList rebuilt;
  for (const StoredTouch& touch : ring.at(frames_back).touches) {
    const TrackedTouch* const held = find_id(previous, touch.id);
    // A stored touch survives if a new touch took its id, or if the previous frame still holds it
    // and has not lost it.
    if (find_id(found, touch.id) || (held && held->state != TouchState::lost)) rebuilt.push(touch);
  }
  // What only the bypassed frames knew of is on the point of being lost.
  for (TrackedTouch touch : ring.at(0).touches) {
    if (touch.state == TouchState::lost || find_id(rebuilt, touch.id)) continue;
    touch.state = TouchState::coasting;
    // Starts at the limit, so that it gets no fresh time to coast.
    touch.lost_time = lost_limit;
    rebuilt.push(touch);
  }
  return rebuilt;
}

}  // namespace vexa::touch
