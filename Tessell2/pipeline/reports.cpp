#include "Tessell2/pipeline/reports.h"

#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Bits of the report mode.
constexpr uint32_t frame_reports = 0x1;
constexpr uint32_t touch_reports = 0x6;

constexpr uint16_t touch_flags_tag = 0xA000;
constexpr uint16_t touch_entry_tag = 0xDE00;
constexpr int entry_field_mask = 0xF;  // of the class and of the id
constexpr int touch_head_words = 3;    // flags, 0, sequence
constexpr int words_per_touch = 4;
constexpr int frame_head_words = 2;  // noise level, sequence
// A frame of a replayed history counts if the touch moved by at least this many times the
// movement threshold, in squared report units.
constexpr uint32_t replay_movement_factor = 32;

// By position in the list: the touches whose history this call replays.
using Replays = std::array<bool, max_touches>;

// Builds a report of the touches as `shown`. It uses up a sequence number even if it is not sent.
void offer_touch_report(Pipeline& pipeline, const TouchList& shown, const Replays& replays,
                        bool has_news) {
  FixedList<uint16_t, words_per_touch * max_touches> entries;
  for (int k = 0; k < shown.size(); ++k) {
    const Touch& touch = shown[k];
    const Track& track = pipeline.debouncer.tracks[touch.id];
    has_news |= track.class_changed;
    if (touch.id >= pipeline.settings.touch_config.MaxFinger) continue;
    // To the host, a touch that changes its class lifts and lands again, unless it is only now
    // landing.
    if (track.class_changed && !replays[k]) continue;
    entries.push(low16(touch_entry_tag |
                       (static_cast<int>(track.track_class) & entry_field_mask) << 4 |
                       (touch.id & entry_field_mask)));
    entries.push(report_coordinate(touch.position.y, pipeline.edges.y));
    entries.push(report_coordinate(touch.position.x, pipeline.edges.x));
    entries.push(touch.energy);
  }

  const uint16_t sequence = pipeline.report_sequence++;
  if (!(has_news || entries.empty()) || !(pipeline.controls.report_mode & touch_reports)) return;
  const uint16_t flags = low16(touch_flags_tag | pipeline.tracker.moving_count << 8 |
                               pipeline.noise.noise_level << 4 | entries.size() / words_per_touch);
  send_report_to_host(
      {report_id::touch, low16(entries.size() + touch_head_words), flags, 0, sequence},
      wire_bytes(Words(entries.begin(), entries.end())));
}

// Whether the touch gathered speed from the start. Its first entry has no movement to compare.
bool accelerates(const TrackRecord& record) {
  int trend = 0;
  for (int i = 2; i < record.history.size(); ++i) {
    if (record.history[i].touch.movement <= record.history[i - 1].touch.movement) {
      --trend;
      break;
    }
    ++trend;
  }
  return trend > 0;
}

// Shows the touch as it was in one frame of its history or, in the step after the last, as it is.
// Returns false, and leaves it, if it had hardly moved then.
bool replay_step(TrackRecord& record, int step, const Touch& settled, uint32_t least_movement,
                 Touch& shown) {
  const bool past_history = step == record.history.size();
  if (past_history) record.state = TrackState::replayed;
  const Touch& then = past_history ? settled : record.history[step].touch;
  if (then.movement < least_movement && !accelerates(record)) return false;
  shown.position = then.position;
  shown.energy = then.energy;
  return true;
}

}  // namespace

bool wants_decoded_frame(const Controls& controls) {
  return (controls.report_mode & frame_reports) && controls.baseline_mode == BaselineMode::chip;
}

bool wants_stage(const Controls& controls, DebugStage stage) {
  return (controls.report_mode & frame_reports) && controls.baseline_mode != BaselineMode::chip &&
         controls.debug_stage == static_cast<uint16_t>(stage);
}

void report_stage(Pipeline& pipeline, DebugStage stage) {
  if (wants_stage(pipeline.controls, stage)) report_frame(pipeline, pipeline.current_frame);
}

void report_frame(Pipeline& pipeline, Samples frame) {
  const int npix = pipeline.layout.npix();
  pipeline.baseline.baseline_flags = {};
  send_report_to_host({report_id::frame, low16(npix + frame_head_words), pipeline.noise.noise_level,
                       pipeline.report_sequence++},
                      wire_bytes(frame.first(npix)));
}

void report_touches(Pipeline& pipeline, const SettledList& touches, bool report_changed) {
  pipeline.baseline.baseline_flags = {};
  // From the setting itself, so that it has its full range and an imported value acts at once.
  const uint32_t least_movement =
      uint32_t{pipeline.settings.touch_config.Threshold_Movement0} * replay_movement_factor;
  TouchList shown = touches;
  Replays replays{};
  for (int k = 0; k < touches.size(); ++k) {
    replays[k] = pipeline.debouncer.tracks[touches[k].id].record.state == TrackState::settled;
  }
  for (int step = 0;; ++step) {
    bool replaying = false;
    bool has_news = false;
    for (int k = 0; k < touches.size(); ++k) {
      TrackRecord& record = pipeline.debouncer.tracks[touches[k].id].record;
      if (record.state != TrackState::settled) continue;
      replaying = true;
      has_news |= replay_step(record, step, touches[k], least_movement, shown[k]);
    }
    if (step == 0) {
      offer_touch_report(pipeline, shown, replays, report_changed || replaying);
    } else if (has_news) {
      offer_touch_report(pipeline, shown, replays, true);
    }
    if (!replaying) return;
  }
}

}  // namespace vexa::engine
