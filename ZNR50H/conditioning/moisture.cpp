/*
 * Decides in each frame whether the moisture flag changes. A seed node with suitable neighbours
 * must persist near one place for several frames before moisture begins, and must be missing for
 * as many before it can end. One frame counter serves both directions. The hold is updated ahead
 * of the detector, which runs only once the hold is over and few enough touches are present.
 */
#include "ZNR50H/conditioning/moisture.h"

#include <cstdlib>
#include <optional>

#include "ZNR50H/detection/noise_level.h"

namespace vexa::touch {
namespace {

constexpr int many_touches = 3;

// Neighbours outside the grid do not count, so a corner node can collect at most 3 in-band
// neighbours and an edge node 5.
bool is_seed(ConstImage delta, int row, int column, const MoistureConfig& config) {
  int in_band = 0;
  int high = 0;
  for_each_neighbour(delta, row, column, 1, [&](int r, int c) {
    in_band += config.neighbour_band.holds(delta.at(r, c));
    high += delta.at(r, c) > config.high_neighbour_level;
  });
  return in_band >= config.band_neighbours && high < config.high_neighbour_limit;
}

std::optional<Seed> find_moisture_seed(ConstImage delta, const MoistureConfig& config) {
  for (int node = 0; node < delta.rows * delta.columns; ++node) {
    if (!config.seed_band.holds(delta.values[node])) continue;
    const Seed seed = {node / delta.columns, node % delta.columns};
    if (is_seed(delta, seed.row, seed.column, config)) return seed;
  }
  return std::nullopt;
}

// A node is strong if it is above the level and at most two nodes around it are not. Missing
// neighbours at the border do not count as weak.
int count_strong_nodes(ConstImage delta, int level) {
  constexpr int most_weak_neighbours = 2;
  int strong = 0;
  for (int row = 0; row < delta.rows; ++row) {
    for (int column = 0; column < delta.columns; ++column) {
      if (delta.at(row, column) <= level) continue;
      int weak = 0;
      for_each_near(delta, row, column, 1, [&](int r, int c) { weak += delta.at(r, c) <= level; });
      strong += weak <= most_weak_neighbours;
    }
  }
  return strong;
}

// A hand that is not grounded leaves negative patches too, but beside much more signal.
bool confirm_moisture(ConstImage delta, const MoistureConfig& config, Labels& labels) {
  if (count_strong_nodes(delta, config.strong_level) >= config.strong_node_limit) return false;
  label_mask_4conn(labels, delta, config.region_level);
  // Entry 0 is never counted up, so the maximum is the size of the largest region.
  return *std::max_element(labels.nodes.begin(), labels.nodes.end()) <= config.region_node_limit;
}

bool is_mostly_negative(ConstSamples delta) {
  constexpr int significant_level = 50;
  constexpr int fewest_nodes = 12;
  constexpr int mean_limit = -20;
  int count = 0;
  int sum = 0;
  for (const int value : delta) {
    if (std::abs(value) <= significant_level) continue;
    ++count;
    sum += value;
  }
  // The count is tested first, which also keeps the division from meeting zero. Eight nodes of -80
  // and four of 60 sum to -400, giving a mean of -33, so they pass.
  return count >= fewest_nodes && sum / count < mean_limit;
}

// The distance is measured from the first seed of the run, not from the previous one, so a patch
// that creeps away slowly also ends the run. The next seed then starts a new one.
void follow_seed(MoistureDetector& detector, const MoistureConfig& config, Seed seed) {
  if (detector.frames == 0) detector.seed = seed;
  const int distance = std::max(std::abs(seed.row - detector.seed.row),
                                std::abs(seed.column - detector.seed.column));
  if (distance >= config.seed_distance) {
    detector.frames = 0;
  } else if (detector.frames < config.confirm_frames) {
    ++detector.frames;
  }
}

bool moisture_begins(MoistureDetector& detector, const MoistureConfig& config,
                     const MoistureFrame& frame, Labels& labels) {
  const std::optional<Seed> seed = find_moisture_seed(frame.delta, config);
  if (seed && confirm_moisture(frame.delta, config, labels)) {
    follow_seed(detector, config, *seed);
  } else {
    detector.frames = 0;
  }
  // The counter stops at confirm_frames, so a confirmed seed can wait here until the touch
  // condition is met.
  return detector.frames >= config.confirm_frames &&
         (frame.recent_touch_count < many_touches || is_mostly_negative(frame.delta.values));
}

// Here the counter runs over frames without a seed. Even when it is full, moisture stays until
// noise and both extremes are back within their limits.
bool moisture_stays(MoistureDetector& detector, const MoistureConfig& config,
                    const MoistureFrame& frame) {
  if (find_moisture_seed(frame.delta, config)) {
    detector.frames = 0;
  } else if (detector.frames < config.confirm_frames) {
    ++detector.frames;
  }
  return detector.frames < config.confirm_frames || frame.noise_level >= config.stay_noise_level ||
         frame.extremes.largest >= config.stay_largest ||
         frame.extremes.smallest <= config.stay_smallest;
}

bool detect_moisture(MoistureDetector& detector, const MoistureConfig& config,
                     const MoistureFrame& frame, Labels& labels) {
  const bool present = detector.present ? moisture_stays(detector, config, frame)
                                        : moisture_begins(detector, config, frame, labels);
  // The counter changes its meaning with the state. Carried over, a full count would already
  // satisfy the seedless run that ends moisture.
  if (present != detector.present) detector.frames = 0;
  detector.present = present;
  return present;
}

// The hold starts when an excursion ends.
void update_hold(Moisture& moisture, const MoistureConfig& config, Extremes extremes) {
  const bool excursion =
      extremes.largest > config.excursion_high || extremes.smallest < config.excursion_low;
  if (excursion) {
    moisture.hold_frames = 0;
  } else {
    // The first calm frame already uses up one: with hold_frames at 5 it leaves 4, and detection
    // resumes in the fifth calm frame. During the excursion itself the hold is zero and detection
    // goes on.
    if (moisture.excursion) moisture.hold_frames = config.hold_frames;
    if (moisture.hold_frames > 0) --moisture.hold_frames;
  }
  moisture.excursion = excursion;
}

}  // namespace

void update_moisture(Moisture& moisture, const MoistureConfig& config, const MoistureFrame& frame,
                     Labels& labels) {
  if (!config.enable || is_noisy(frame.noise_level)) {
    moisture = {};
    return;
  }
  update_hold(moisture, config, frame.extremes);
  // A skipped frame leaves the detector untouched too, so a run of seeds continues across it.
  if (moisture.hold_frames == 0 && frame.recent_touch_count < config.touch_limit) {
    moisture.flag = detect_moisture(moisture.detector, config, frame, labels);
  }
}

}  // namespace vexa::touch
