/*
 * Follows touches from landing to lift. touch_episode is 1 while no episode runs, and then
 * begin_episode starts tracking afresh; above 1, continue_episode matches the touches with the
 * tracks of earlier frames. Both pass the touches through settle, which snaps and debounces them,
 * and report the settled ones. An episode ends when touches that were reported are gone, or when
 * the caller finds the panel empty and calls close_episode.
 */
#include "Tessell2/pipeline/episode.h"

#include "Tessell2/pipeline/detection.h"
#include "Tessell2/pipeline/reports.h"

namespace vexa::engine {
namespace {

// Frames.
constexpr int max_touch_episode = 20;
constexpr int max_touch_age = 50;
constexpr int frames_without_track_limit = 3;

// Added to the track limit while a track's heading says little.
constexpr uint32_t fast_movement_allowance = 402'500;
constexpr uint32_t unknown_velocity_allowance = 200'000;

// The records are left to the next debounce, which finds their ids unseen.
void reset_tracking(Pipeline& pipeline) {
  pipeline.tracker = {};
  pipeline.debouncer.settled_before.reset();
  pipeline.episode.touch_age = 0;
}

uint32_t matching_limit(const Pipeline& pipeline) {
  // Returns before the allowances are added, which would wrap UINT32_MAX round to a small limit.
  if (pipeline.frames_since_start < frames_without_track_limit) return UINT32_MAX;
  // Above level 1 frames are averaged, so more time lies between them and the widened limit
  // applies.
  uint32_t limit = pipeline.noise.noise_level > 1 ? pipeline.episode.skip_track_limit
                                                  : pipeline.controls.track_limit.load();
  if (pipeline.tracker.moving_count > 0) limit += fast_movement_allowance;
  // touch_episode stays at 2 until a later frame of the episode has a settled touch.
  if (pipeline.episode.touch_episode == 2) limit += unknown_velocity_allowance;
  return limit;
}

uint16_t movement_limit(const Pipeline& pipeline) {
  const bool just_landed = pipeline.episode.touch_age < pipeline.applied.movement_frame_count;
  return just_landed ? pipeline.applied.threshold_movement0
                     : pipeline.controls.threshold_movement1.load();
}

const SettledList& settle(Pipeline& pipeline, const TouchList& touches) {
  // Reads the previous snap list and replaces it, so the list carries one frame's touches over to
  // the next call.
  pipeline.snap_list = snap_edge_swipes(touches, pipeline.snap_list, pipeline.edges,
                                        pipeline.settings.touch_config.Edge_swipe_snap_ratio);
  debounce_and_vote_classes(pipeline.debouncer, pipeline.tracker, pipeline.snap_list,
                            pipeline.noise, pipeline.settings);
  pipeline.episode.touch_count = pipeline.debouncer.settled.size();
  return pipeline.debouncer.settled;
}

void report(Pipeline& pipeline, const SettledList& touches, bool report_changed) {
  pipeline.episode.touches_reported = !touches.empty();
  report_touches(pipeline, touches, report_changed);
}

void begin_episode(Pipeline& pipeline, const TouchList& touches) {
  Episode& episode = pipeline.episode;
  reset_tracking(pipeline);
  pipeline.snap_list.clear();
  episode.touch_count = 0;
  if (touches.empty()) return;

  update_track_history(pipeline.tracker, touches);
  const SettledList& settled = settle(pipeline, touches);
  if (!settled.empty()) {
    report(pipeline, settled, true);
    ++episode.touch_age;
  }
  // Counts even when nothing has settled, so that the next frame continues the episode and the
  // touch can age.
  ++episode.touch_episode;
}

void continue_episode(Pipeline& pipeline, TouchList touches) {
  Episode& episode = pipeline.episode;
  episode.touch_age = std::min(episode.touch_age + 1, max_touch_age);
  assign_tracks(pipeline.tracker, touches, matching_limit(pipeline));
  if (touches.empty()) {
    reset_tracking(pipeline);
  } else {
    update_track_history(pipeline.tracker, touches);
  }

  // Taken before settle, which overwrites this list and returns a reference to it.
  const int settled_count = pipeline.debouncer.settled.size();
  const SettledList& settled = settle(pipeline, touches);
  if (!settled.empty()) {
    report(
        pipeline, settled,
        settled.size() != settled_count || check_touch_movement(settled, movement_limit(pipeline)));
    episode.touch_episode = std::min(episode.touch_episode + 1, max_touch_episode);
  } else if (episode.touches_reported) {
    report(pipeline, settled, true);
    episode.touch_episode = 1;
    // Returning here leaves track_limit untouched in the frame of the lift.
    return;
  }
  // A limit that the host has set lasts until here.
  pipeline.controls.track_limit = pipeline.applied.track_limit;
}

}  // namespace

void advance_episode(Pipeline& pipeline, const FrameLevels& levels) {
  const TouchList touches = find_touches(pipeline, levels);
  if (pipeline.episode.touch_episode == 1) {
    begin_episode(pipeline, touches);
  } else {
    continue_episode(pipeline, touches);
  }
}

void close_episode(Pipeline& pipeline) {
  // The snap list still holds the touches of the last frame that went through settle. Clearing it
  // below means that one empty report goes out and further empty frames send none.
  if (!pipeline.snap_list.empty()) {
    report(pipeline, {}, true);
    pipeline.episode.touch_count = 0;
  }
  reset_tracking(pipeline);
  pipeline.snap_list.clear();
  pipeline.episode.touch_episode = 1;
}

}  // namespace vexa::engine
