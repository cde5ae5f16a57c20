/*
 * Decides in each frame which tracked touches are settled enough to report, and lets a track's
 * first frames vote on its class. debounce_and_vote_classes derives the frame's terms, forgets
 * tracks whose id is unseen, ages the track of each touch and gathers the settled ones. It then
 * swaps ids so that newly settled touches take low ones, and notes the settled ids for the next
 * frame. Tracks are indexed by touch id, so an id that changes in one list has to change in the
 * others and in the track array.
 */
#include "Tessell2/pipeline/debounce.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr int max_track_age = 100;

// One frame's terms.
struct Terms {
  uint16_t energy_threshold;  // a touch above it is strong
  int strong_step;            // by which that ages; a weak one ages by 1
  int debounce_ignore;        // the age that a touch must pass to settle
  uint16_t settled_age;       // passes on any terms that allow for noise
};

// Works out how fast touches age in this frame. With Debounceframes2ignore at 3 and no noise, a
// strong touch ages by 4 and passes that limit at once; under noise it ages by 2 and needs two
// frames. A lone touch needs half the energy: noise_smooth 10 and DebounceThreshold 200 give 240,
// or 120 for one touch.
Terms terms_of(int touch_count, int moving_count, const Noise& noise, const TouchConfig& config) {
  const uint16_t threshold = low16(noise.noise_smooth * 4 + config.DebounceThreshold);
  const bool noisy = noise.noisy_history != 0;
  const bool clean = !noisy && moving_count == 0;
  return {
      .energy_threshold = low16(touch_count == 1 ? threshold / 2 : threshold),
      .strong_step = noisy ? 2 : config.Debounceframes2ignore + 1,
      .debounce_ignore = clean ? config.Debounceframes2ignore_Clean : config.Debounceframes2ignore,
      .settled_age = low16(config.Debounceframes2ignore + 1),
  };
}

void forget(Track& track) {
  track.track_age = 0;
  track.track_class = no_class;
  track.record.state = TrackState::fresh;
  track.record.vote_done = false;
  track.record.history.clear();
}

// Ages the track by one frame of its touch. Returns whether the touch is settled.
bool age_track(Track& track, const Touch& touch, bool seen_before, const Terms& terms) {
  if (track.track_age == 0) track.track_class = ObjectClass::finger;
  const bool strong = touch.energy > terms.energy_threshold;
  // A weak touch under a new id does not age, so its count starts with its second frame at the
  // earliest.
  if (!strong && !seen_before) return false;

  const int step = strong ? terms.strong_step : 1;
  track.track_age = low16(std::min(track.track_age + step, max_track_age));
  if (track.track_age <= terms.debounce_ignore) {
    if (track.track_class != ObjectClass::finger) track.track_age = 0;
    track.track_class = ObjectClass::finger;
    return false;
  }
  if (track.track_class == no_class || track.track_class == ObjectClass::no_match) {
    track.track_age = 0;
    return false;
  }
  if (track.record.state == TrackState::fresh) {
    track.record.state = TrackState::settled;
    // A weak touch can settle on Debounceframes2ignore_Clean alone. Lifting its age to settled_age
    // keeps it settled if later frames go by Debounceframes2ignore: with limits of 1 and 3 it
    // settles at 2 and goes on from 4.
    if (!strong) track.track_age = terms.settled_age;
  }
  return true;
}

// The commonest class of the history; of equals, the one with the higher priority.
ObjectClass elect_class(const TrackRecord& record, const ClassPriority& priority) {
  const auto votes = [&record](ObjectClass candidate) {
    return std::count_if(
        record.history.begin(), record.history.end(),
        [candidate](const HistoryEntry& entry) { return entry.object_class == candidate; });
  };
  return *std::max_element(priority.begin(), priority.end(),
                           [&votes](ObjectClass a, ObjectClass b) { return votes(a) < votes(b); });
}

void record_or_vote(Track& track, const Touch& touch, const Terms& terms,
                    const ClassPriority& priority) {
  TrackRecord& record = track.record;
  // The vote takes place once, in the first frame that no longer fits into the history; until then
  // frames are just recorded, those of unsettled touches included.
  if (record.history.push({touch}) || record.vote_done) return;

  record.vote_done = true;
  const ObjectClass winner = elect_class(record, priority);
  if (winner != track.track_class &&
      (winner == ObjectClass::eraser || track.track_class == ObjectClass::no_match)) {
    track.class_changed = true;
    track.track_class = winner;
    track.track_age = terms.settled_age;
  }
}

template <typename List>
void swap_ids_in_list(List& list, uint8_t a, uint8_t b) {
  for (auto& item : list) {
    if (item.id == a || item.id == b) item.id = item.id == a ? b : a;
  }
}

void swap_track_slots(Debouncer& debouncer, Tracker& tracker, SnapList& touches, uint8_t a,
                      uint8_t b) {
  swap_ids_in_list(tracker.previous, a, b);
  swap_ids_in_list(debouncer.settled, a, b);
  swap_ids_in_list(touches, a, b);
  std::swap(debouncer.tracks[a], debouncer.tracks[b]);
}

// So the host sees no gap in the ids where a touch came and went without settling.
void compact_ids(Debouncer& debouncer, Tracker& tracker, SnapList& touches, uint16_t young_age) {
  for (uint8_t id = 0; id < max_touches; ++id) {
    if (debouncer.tracks[id].track_age > young_age || debouncer.settled_before[id]) continue;
    const Touch* newcomer = debouncer.settled.find_if(
        [&](const Touch& touch) { return touch.id > id && !debouncer.settled_before[touch.id]; });
    // The id has to be passed by value, because the swap rewrites the list that newcomer points
    // into.
    if (newcomer) swap_track_slots(debouncer, tracker, touches, id, newcomer->id);
  }
}

}  // namespace

void debounce_and_vote_classes(Debouncer& debouncer, Tracker& tracker, SnapList& touches,
                               const Noise& noise, const Settings& settings) {
  const Terms terms = terms_of(touches.size(), tracker.moving_count, noise, settings.touch_config);
  for (int id = 0; id < max_touches; ++id) {
    debouncer.tracks[id].class_changed = false;
    // Comes before the ageing, so that a new touch does not inherit the age or history of the id's
    // last owner.
    if (!tracker.id_seen[id]) forget(debouncer.tracks[id]);
  }

  debouncer.settled.clear();
  for (const Touch& touch : touches) {
    Track& track = debouncer.tracks[touch.id];
    if (age_track(track, touch, tracker.id_seen[touch.id], terms)) {
      debouncer.settled.push(touch);
    }
    record_or_vote(track, touch, terms, settings.classes.priority);
  }

  // Needs settled_before as the previous frame left it, so that touches which were settled then
  // keep their ids; it is rebuilt afterwards.
  compact_ids(debouncer, tracker, touches, settings.touch_config.Debounceframes2ignore);
  debouncer.settled_before.reset();
  for (const Touch& touch : debouncer.settled) debouncer.settled_before[touch.id] = true;
}

bool check_touch_movement(const SettledList& settled, uint16_t limit) {
  return std::any_of(settled.begin(), settled.end(),
                     [limit](const Touch& touch) { return touch.movement >= limit; });
}

}  // namespace vexa::engine
