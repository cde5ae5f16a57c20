/*
 * Carries touch ids and states from one frame to the next. match_touches pairs the frame's touches
 * with earlier ones; update_states then walks the previous touches, continuing the matched and
 * carrying the missed, before it starts those still without an id. An Update holds the running
 * counts, so whoever comes earlier in that walk takes room in the report first. track_touches only
 * reads the Tracker: its times, interval and motion have to be set for the frame before the call.
 */
#include "ZNR50H/tracking/tracker.h"

#include <bit>
#include <span>

#include "ZNR50H/detection/noise_level.h"
#include "ZNR50H/tracking/matcher.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

// One interval at that rate is 133, which is below this, so a lone touch coasts through its first
// miss; two make 266, and it is lost.
constexpr int32_t one_missed_frame = 134;  // at 120 frames a second
constexpr int unsteady_frames = 4;         // the gate is doubled for these, after an empty panel
constexpr int fresh_baseline_frames = 3;
constexpr int max_weak_touches = 5;

// Missed touches fill a table only so far. One id is therefore always free for each new touch, and
// when room runs out it is the touch lost longest, the last of its table, that gives its id up.
constexpr int max_touches_with_missed = max_table_touches - 1;

// The classification scores that a touch confirmed at once must exceed: log 0.7 and log 0.5.
constexpr float likely_score = -0.35667494f;
constexpr float even_score = -0.69314718f;

// Rounds down: 8333 us give 133. The product is 64-bit because 32 bits would overflow beyond about
// 134 s.
constexpr int32_t from_microseconds(int32_t time) {
  return static_cast<int32_t>(int64_t{time} * 16 / 1000);
}

int init_size_table(const ProcessorConfig& config) {
  if (!config.tracker.use_size_table || config.detection.use_alternate_thresholds) return 0;
  const auto& table = config.tracker.size_table;
  // The first two rows are taken unchecked; after them, rows count only while their nodes keep
  // falling. Nodes of 9, 6, 4, 4 give a length of 3.
  int length = 2;
  while (length < std::ssize(table) && table[length].nodes < table[length - 1].nodes) ++length;
  return length;
}

void configure_tracker(Tracker& tracker, const ProcessorConfig& config) {
  tracker.hypotheses.count = std::clamp(config.tracker.hypothesis_count, 1, max_hypotheses);
  tracker.settings.gate_distance16 =
      truncate32(config.tracker.gate_distance_um * 16.0 / config.panel.x_unit_um + 0.5);
}

int32_t frame_gate(const Tracker& tracker, const TrackingFrame& frame) {
  int64_t gate = tracker.settings.gate_distance16;
  if (frame.resolved_frames < unsteady_frames) gate *= 2;
  if (frame.wet || tracker.motion.jump) gate *= 16;
  return truncate32(static_cast<float>(gate) * frame.elapsed_frames);
}

// The update of one table.
struct Update {
  const Tracker& tracker;
  const TrackerConfig& config;
  const TrackingFrame& frame;
  TouchTable& table;
  int32_t strongest_peak = 0;
  int32_t lost_limit = 0;
  int reportable = 0;
  int weak_matches = 0;
  int64_t cost_sum = 0;

  bool has_room() const { return reportable < config.max_touches; }
};

bool passes_size_table(const Update& update, const TrackedTouch& touch) {
  const int length = update.tracker.settings.size_table_length;
  // The first row that fits decides, so rows are expected to run from large to small. With rows of
  // 9 nodes over 200 and 4 over 400, a touch of 6 nodes needs a peak above 400, and one of 3 nodes
  // fails.
  for (const SizeLimit& limit : std::span(update.config.size_table).first(length)) {
    if (limit.nodes <= touch.reference_nodes) return limit.peak < touch.peak;
  }
  return length == 0;
}

// On a clean frame, a heavy touch that is nearly the strongest need not prove itself.
bool is_beyond_doubt(const Update& update, const TrackedTouch& touch, float min_score) {
  const TrackingFrame& frame = update.frame;
  return !frame.wet && !is_noisy(frame.noise_level) &&
         (!frame.classified || update.table.classification_score > min_score) &&
         touch.peak >= (update.strongest_peak * 7) >> 3 &&
         touch.reference_mass > update.config.quick_confirm_mass;
}

void carry_missed_touch(Update& update, TrackedTouch touch) {
  touch.lost_time = later(touch.lost_time, update.tracker.interval);
  // A tentative touch is spared the hold limit on the frame it goes missing. It turns lost here,
  // so the limit binds from its next miss.
  if (!is_tentative(touch.state) && touch.lost_time >= update.tracker.times.hold) return;
  if (update.table.touches.size() >= max_touches_with_missed) return;

  const bool coasts = is_reportable(touch.state) && touch.lost_time < update.lost_limit;
  touch.state = coasts ? TouchState::coasting : TouchState::lost;
  touch.age = 0;
  touch.changed = true;
  update.reportable += coasts;
  update.table.touches.push(touch);
}

TouchState continued_state(const Update& update, TouchState before, const TrackedTouch& touch) {
  const bool admitted = update.has_room() &&
                        (touch.kind == TouchKind::region || update.weak_matches < max_weak_touches);
  // A free state drops the touch: order_touches erases it, and lowest_free_id may hand out its id
  // in this very frame.
  if (is_reportable(before)) return admitted ? TouchState::confirmed : TouchState::free;

  const bool proven =
      touch.age >= update.tracker.times.confirm || is_beyond_doubt(update, touch, likely_score);
  if (admitted && proven) return TouchState::confirmed;
  return before == TouchState::tentative ? TouchState::tentative : TouchState::reacquired;
}

void continue_touch(Update& update, const TrackedTouch& before, TrackedTouch& touch, int32_t cost) {
  // A touch that fails keeps the state it came with and adds to no count. Its predecessor was
  // found, so it is not carried as missed either.
  if (!is_reportable(before.state) && !passes_size_table(update, touch)) return;

  const int32_t interval = update.tracker.interval;
  touch.age = later(before.age, interval);
  touch.state = continued_state(update, before.state, touch);
  // A reacquired touch keeps its lost time, so that a further miss goes on counting toward the
  // hold limit instead of starting again.
  touch.lost_time = touch.state == TouchState::reacquired ? before.lost_time : 0;
  touch.changed = touch.age == interval || touch.lost_time == interval;

  update.reportable += touch.state == TouchState::confirmed;
  update.weak_matches += touch.kind == TouchKind::weak_peak;
  update.cost_sum += cost;
  ++update.table.match_count;
}

int lowest_free_id(const TouchList& touches) {
  uint32_t used = 0;
  for (const TrackedTouch& touch : touches) {
    // New touches still waiting are expected to be free; their id of -1 must not reach the shift.
    // Ids 0, 1 and 3 in use give binary 1011, whose two trailing ones make 2 the answer.
    if (touch.state != TouchState::free) used |= 1u << touch.id;
  }
  return std::countr_one(used);
}

void start_touch(Update& update, TrackedTouch& touch) {
  if (!passes_size_table(update, touch)) return;
  touch.id = lowest_free_id(update.table.touches);
  touch.age = update.tracker.interval;
  touch.changed = true;
  touch.forced_tentative = update.frame.frames_since_baseline < fresh_baseline_frames &&
                           update.config.tentative_start_mode > 1;
  const bool proven =
      touch.age > update.tracker.times.confirm || is_beyond_doubt(update, touch, even_score);
  const bool confirmed = proven && update.has_room() && !touch.forced_tentative;
  touch.state = confirmed ? TouchState::confirmed : TouchState::tentative;
  update.reportable += confirmed;
}

// Drops the free records and moves the reportable ones to the front, in their order.
void order_touches(TouchList& touches) {
  touches.erase_if([](const TrackedTouch& touch) { return touch.state == TouchState::free; });
  TrackedTouch* front = touches.begin();
  for (TrackedTouch& touch : touches) {
    // Each rotation shifts the records in between by one place and keeps their order: tentative A,
    // confirmed B, tentative C, confirmed D become B, D, A, C.
    if (is_reportable(touch.state)) std::rotate(front++, &touch, &touch + 1);
  }
}

void update_states(Update& update, const TouchList& previous, const Matching& matching) {
  TouchList& touches = update.table.touches;
  // This has to be complete before any touch is judged, and it precedes the carrying of missed
  // touches, so that their old peaks do not count.
  for (const TrackedTouch& touch : touches) {
    update.strongest_peak = std::max(update.strongest_peak, touch.peak);
  }
  const auto were_reportable =
      std::count_if(previous.begin(), previous.end(),
                    [](const TrackedTouch& touch) { return is_reportable(touch.state); });
  const bool alone = touches.size() < 2 && were_reportable < 2;
  update.lost_limit = alone ? update.tracker.times.lost_alone : update.tracker.times.lost;

  for (const TrackedTouch& before : previous) {
    if (TrackedTouch* const touch = find_id(touches, before.id)) {
      // Carried touches are appended, so the index of a matched touch still leads to its cost
      // until order_touches moves the records.
      continue_touch(update, before, *touch,
                     matching.costs[static_cast<int>(touch - touches.begin())]);
    } else {
      carry_missed_touch(update, before);
    }
  }
  for (TrackedTouch& touch : touches) {
    if (touch.id == no_id) start_touch(update, touch);
  }
  order_touches(touches);
}

}  // namespace

TrackerTimes configure_tracker_gates(const TrackerConfig& config, int noise_level, bool wet) {
  const auto times = [&](int32_t confirm_us, int32_t lost_us) {
    // The extra unit lets the limit be tested with less-than: 25000 us give 401, so a touch missed
    // for exactly 400 still coasts. The hold time is added on top of the coasting time.
    const int32_t lost = from_microseconds(lost_us) + 1;
    return TrackerTimes{from_microseconds(confirm_us) + 1, lost, lost,
                        from_microseconds(config.hold_time_us) + lost};
  };
  if (wet) return times(config.harsh_confirm_time_us, config.lost_time_us);
  if (is_harsh(noise_level)) return times(config.harsh_confirm_time_us, config.harsh_lost_time_us);
  if (is_noisy(noise_level)) return times(config.noisy_confirm_time_us, config.noisy_lost_time_us);
  TrackerTimes quiet = times(config.confirm_time_us, config.lost_time_us);
  quiet.lost_alone = one_missed_frame;
  return quiet;
}

void reset_tracker(Tracker& tracker, const ProcessorConfig& config) {
  tracker = {};
  configure_tracker(tracker, config);
  tracker.settings.size_table_length = init_size_table(config);
}

void track_touches(const Tracker& tracker, const TrackerConfig& config, const TrackingFrame& frame,
                   const TouchTable& previous, TouchTable& table) {
  const Matching matching = match_touches(
      tracker.hypotheses, {config, tracker.motion, frame_gate(tracker, frame)}, table.touches);

  table.match_count = 0;
  Update update{tracker, config, frame, table};
  // A match against an older frame needs previous touches that fit that frame, so they are rebuilt
  // before the same update runs.
  if (matching.frames_back == 0) {
    update_states(update, previous.touches, matching);
  } else {
    update_states(update,
                  rebuild_previous(tracker.hypotheses, matching.frames_back, previous.touches,
                                   table.touches, tracker.times.lost),
                  matching);
  }
  table.mean_cost =
      table.match_count == 0 ? 0 : static_cast<int32_t>(update.cost_sum / table.match_count);
}

}  // namespace vexa::touch
