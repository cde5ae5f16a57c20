/*
 * Gives the touches of a frame the ids of the tracks that they continue, or free ones.
 * assign_tracks compares them with the tracks of the frame before, and update_track_history then
 * turns them into the tracks for the next, so it must run after the ids are settled. The Tracker
 * carries positions, velocities and energies between the two, and the count of fast tracks, which
 * changes how distances are measured.
 */
#include "Tessell2/pipeline/tracking.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr int fast_speed_squared = 20;  // in eighths of a pixel for a frame
constexpr uint16_t moving_energy_threshold = 700;

constexpr uint32_t square(int16_t value) { return low32(value * value); }

// Touches and tracks go by their places in their lists.
struct Matching {
  // Filled only for the touches and tracks that exist; the rest stays uninitialised and must not
  // be read.
  std::array<std::array<uint32_t, max_touches>, max_touches> distance;  // [touch][track], squared
  std::bitset<max_touches> touch_has_id;
  std::bitset<max_touches> track_is_taken;
};

void compute_track_distances(Matching& matching, const Tracker& tracker, const TouchList& touches) {
  for (int i = 0; i < touches.size(); ++i) {
    for (int j = 0; j < tracker.previous.size(); ++j) {
      const Touch& touch = touches[i];
      const PreviousTrack& track = tracker.previous[j];
      // Measured from where the track would be if it kept its velocity: from 100 with a velocity
      // of 20, a touch at 125 is 5 away and adds 25.
      uint32_t distance = square(wrap16(touch.position.y - track.position.y - track.velocity.y)) +
                          square(wrap16(touch.position.x - track.position.x - track.velocity.x));
      // Places say less when touches move fast, so their strength has a say too.
      if (tracker.moving_count > 0) distance += square(wrap16((track.energy - touch.energy) >> 3));
      matching.distance[i][j] = distance;
    }
  }
}

// Matches the nearest pair of those that are left. False if there is none within the limit.
bool match_nearest(Matching& matching, const PreviousTracks& tracks, TouchList& touches,
                   uint32_t limit) {
  constexpr uint32_t none = UINT32_MAX;  // no distance comes near it
  uint32_t nearest = none;
  int touch = 0;
  int track = 0;
  for (int i = 0; i < touches.size(); ++i) {
    if (matching.touch_has_id[i]) continue;
    for (int j = 0; j < tracks.size(); ++j) {
      // On a tie the earlier touch wins, then the earlier track.
      if (matching.track_is_taken[j] || matching.distance[i][j] >= nearest) continue;
      nearest = matching.distance[i][j];
      touch = i;
      track = j;
    }
  }
  // The limit counts in steps of 128 of the squared distance: 10 lets up to 1279 pass, and 0 lets
  // nothing pass.
  if (nearest == none || nearest >> 7 >= limit) return false;

  touches[touch].id = tracks[track].id;
  matching.touch_has_id[touch] = true;
  matching.track_is_taken[track] = true;
  return true;
}

void match_within(uint32_t limit, Matching& matching, const PreviousTracks& tracks,
                  TouchList& touches) {
  while (match_nearest(matching, tracks, touches, limit)) continue;
}

// The ids of tracks that found no touch count as held too, so a new touch does not inherit one
// while others are free. With 0 and 2 held, new touches get 1, then 3.
void give_free_ids(Matching& matching, IdSet held, TouchList& touches) {
  uint8_t id = 0;
  for (int i = 0; i < touches.size(); ++i) {
    if (matching.touch_has_id[i]) continue;
    while (id < max_touches && held[id]) ++id;
    if (id == max_touches) return;
    touches[i].id = id++;
    matching.touch_has_id[i] = true;
  }
}

bool moves_fast(const PreviousTrack& track) {
  // A velocity of 80 along one axis becomes 5 and squares to 25, which is fast; 64 becomes 4 and
  // gives 16, which is not.
  const int16_t speed_squared =
      wrap16(square(wrap16(track.velocity.y >> 4)) + square(wrap16(track.velocity.x >> 4)));
  return speed_squared > fast_speed_squared && track.energy > moving_energy_threshold;
}

}  // namespace

void assign_tracks(Tracker& tracker, TouchList& touches, uint32_t limit) {
  tracker.id_seen.reset();
  for (const PreviousTrack& track : tracker.previous) tracker.id_seen[track.id] = true;

  Matching matching;
  compute_track_distances(matching, tracker, touches);
  match_within(limit, matching, tracker.previous, touches);
  give_free_ids(matching, tracker.id_seen, touches);
  // Once the ids have run out, those of the lost tracks must do.
  match_within(UINT32_MAX, matching, tracker.previous, touches);
}

void update_track_history(Tracker& tracker, const TouchList& touches) {
  PreviousTracks tracks;
  for (const Touch& touch : touches) {
    PreviousTrack track{.id = touch.id, .position = touch.position, .energy = touch.energy};
    for (const PreviousTrack& before : tracker.previous) {
      if (before.id != touch.id) continue;
      track.velocity = {.y = wrap16(touch.position.y - before.position.y),
                        .x = wrap16(touch.position.x - before.position.x)};
    }
    tracks.push(track);
  }
  // Replaced only after the loop, which still looks up the old positions. A track without a touch
  // in this frame is dropped here.
  tracker.previous = tracks;
  tracker.moving_count = static_cast<int>(std::count_if(tracks.begin(), tracks.end(), moves_fast));
}

}  // namespace vexa::engine
