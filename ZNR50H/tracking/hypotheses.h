// The results of the last few frames. New touches are matched against each of them, so that one bad
// frame does not break the ids.
#pragma once

#include <array>

#include "ZNR50H/tracking/motion.h"
#include "ZNR50H/tracking/touch_table.h"

namespace vexa::touch {

inline constexpr int max_hypotheses = 4;

struct StoredTouch : TrackedTouch {
  Position velocity;
};

struct TrackHypothesis {
  FixedList<StoredTouch, max_table_touches> touches;  // none if suppressed
  int confirmed_count = 0;
  bool suppressed = false;
};

struct HypothesisRing {
  std::array<TrackHypothesis, max_hypotheses> slots;
  int count = 1;
  int counter = 0;

  // The count less one serves as a mask, so a ring of 3 only ever fills one slot.
  int slot_of(int frames_back) const { return (counter - frames_back) & (count - 1); }
  const TrackHypothesis& at(int frames_back) const { return slots[slot_of(frames_back)]; }
};

// Before a frame is tracked: stores the last result as the newest hypothesis and ages the others.
void update_track_states(HypothesisRing& ring, const TouchTable& reported,
                         const MotionState& motion, int32_t interval, int32_t hold_time);

// After it has been resolved.
void drop_tentative_records(HypothesisRing& ring);

// What the previous frame's touches would be had an older hypothesis been the last result. `found`
// are the new touches, with the ids that the hypothesis gave them.
TouchList rebuild_previous(const HypothesisRing& ring, int frames_back, const TouchList& previous,
                           const TouchList& found, int32_t lost_limit);

}  // namespace vexa::touch
