// Gives each touch the id of the track that it continues.
#pragma once

#include <bitset>

#include "Tessell2/pipeline/touch_list.h"

namespace vexa::engine {

using IdSet = std::bitset<max_touches>;

struct PreviousTrack {
  uint8_t id = 0;
  Position position;
  Position velocity;  // for a frame
  uint16_t energy = 0;
};

using PreviousTracks = FixedList<PreviousTrack, max_touches>;

struct Tracker {
  PreviousTracks previous;
  IdSet id_seen;         // held by a track of the previous frame
  int moving_count = 0;  // of the touches that move fast
};

// A touch continues the nearest track, if its squared distance from where that was heading is below
// `limit` x 128. The others begin new tracks. No two get the same id.
void assign_tracks(Tracker& tracker, TouchList& touches, uint32_t limit);

// Makes the touches the previous tracks.
void update_track_history(Tracker& tracker, const TouchList& touches);

}  // namespace vexa::engine
