// Holds a new touch back until it has been strong enough for long enough, and records its way
// meanwhile, so that the report can make up for the delay.
#pragma once

#include "Tessell2/pipeline/noise.h"
#include "Tessell2/pipeline/snapping.h"
#include "Tessell2/pipeline/tracking.h"

namespace vexa::engine {

inline constexpr int max_history = 100;  // frames
inline constexpr ObjectClass no_class{};

using SettledList = TouchList;

struct HistoryEntry {
  Touch touch;
  ObjectClass object_class = ObjectClass::finger;
};

enum class TrackState : uint8_t { fresh, settled, replayed };

struct TrackRecord {
  TrackState state = TrackState::fresh;
  bool vote_done = false;
  FixedList<HistoryEntry, max_history> history;  // the track's first frames
};

struct Track {
  uint16_t track_age = 0;
  ObjectClass track_class = no_class;
  bool class_changed = false;  // by the vote, in this frame
  TrackRecord record;
};

struct Debouncer {
  std::array<Track, max_touches> tracks;  // by id
  IdSet settled_before;                   // in the previous frame
  SettledList settled;
};

// Lists the settled touches. One that has just settled gets the lowest id that is not spoken for,
// in the tracker and the snap list too.
void debounce_and_vote_classes(Debouncer& debouncer, Tracker& tracker, SnapList& touches,
                               const Noise& noise, const Settings& settings);

// Whether any of the touches has moved by at least the limit.
bool check_touch_movement(const SettledList& settled, uint16_t limit);

}  // namespace vexa::engine
