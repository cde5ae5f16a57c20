/*
 * Recognises a region from one frame to the next, so that what is known of it can be kept. A
 * region is first measured, then matched against the known entries, and added if none fits. Both
 * steps mark the entry as seen in this frame, which keeps a second region from claiming it. The
 * end of the frame makes the seen entries known again and frees the rest, so it must come after
 * the last region.
 */
#include "ZNR50H/detection/class_history.h"

#include <cmath>
#include <cstdlib>

namespace vexa::touch {
namespace {

using State = ClassifiedRegion::State;

constexpr int max_peaks = 5;
constexpr int max_frames_seen = 1001;

// The value x 100, raised a little by its place so that a plateau has one peak. 0 outside the box.
int32_t ranked_value(const RegionImage& image, int row, int column) {
  if (row < 0 || row >= image.height || column < 0 || column >= image.width) return 0;
  const int32_t value = image.at(row, column);
  // A value of 7 at row 2, column 3 ranks 734. Place sets neighbours at most 11 apart, less than
  // the 100 for one step in value, so it only breaks ties.
  return value == 0 ? 0 : 100 * value + 10 * (row + 1) + column + 1;
}

bool is_peak(const RegionImage& image, int row, int column, int32_t maximum) {
  // With a maximum of 100, a node of 30 is no peak and one of 31 may be.
  if (image.at(row, column) * 10 <= maximum * 3) return false;
  const int32_t value = ranked_value(image, row, column);
  for (int near_row = row - 1; near_row <= row + 1; ++near_row) {
    for (int near_column = column - 1; near_column <= column + 1; ++near_column) {
      // The loop visits the node itself as well, which the strict comparison lets pass.
      if (ranked_value(image, near_row, near_column) > value) return false;
    }
  }
  return true;
}

int count_peaks(const RegionImage& image, int32_t maximum) {
  int peaks = 0;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      peaks += is_peak(image, row, column, maximum);
    }
  }
  // Regions with 5 peaks or more compare as equal in this respect.
  return std::min(peaks, max_peaks);
}

bool look_alike(const ClassifierConfig& config, const RegionFeatures& one,
                const RegionFeatures& other) {
  // An equal node count is enough by itself; otherwise peak value, size and number of peaks must
  // all agree.
  return one.node_count == other.node_count ||
         (std::abs(one.maximum - other.maximum) < config.match_peak_difference &&
          std::abs(one.node_count - other.node_count) < config.match_node_difference &&
          one.peak_count == other.peak_count);
}

}  // namespace

RegionFeatures region_profile_features(const RegionImage& image, const NodeBox& box) {
  RegionFeatures features{.mean_row = static_cast<float>(box.first_row),
                          .mean_column = static_cast<float>(box.first_column),
                          .height = image.height,
                          .width = image.width};
  int64_t sum = 0;
  int64_t by_row = 0;
  int64_t by_column = 0;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const int32_t value = image.at(row, column);
      features.node_count += value != 0;
      features.maximum = std::max(features.maximum, value);
      sum += value;
      by_row += row * value;
      by_column += column * value;
    }
  }
  // With so little signal the mean stays at the corner of the box and there are no peaks. This
  // also keeps a sum of 0 out of the divisions.
  if (sum <= 1) return features;
  // With a first row of 4 and values of 1 and 3 in two successive rows, the mean is 4 + 3 / 4 =
  // 4.75.
  features.mean_row += static_cast<float>(by_row) / static_cast<float>(sum);
  features.mean_column += static_cast<float>(by_column) / static_cast<float>(sum);
  features.peak_count = count_peaks(image, features.maximum);
  return features;
}

ClassifiedRegion* match_classified(ClassHistory& history, const ClassifierConfig& config,
                                   const RegionFeatures& features) {
  ClassifiedRegion* closest = nullptr;
  // An entry must be nearer than the region's height and width together to be considered at all.
  auto closest_distance = static_cast<float>(features.height + features.width);
  for (ClassifiedRegion& entry : history) {
    if (entry.state != State::known) continue;
    const float distance = std::fabs(entry.features.mean_row - features.mean_row) +
                           std::fabs(entry.features.mean_column - features.mean_column);
    if (distance < closest_distance) {
      closest = &entry;
      closest_distance = distance;
    }
  }
  // Only the closest entry is tested; if it does not look alike, no farther one is tried and the
  // history stays as it was.
  if (!closest || closest_distance >= config.match_distance ||
      !look_alike(config, closest->features, features)) {
    return nullptr;
  }
  closest->state = State::seen_this_frame;
  // The entry takes the new features, so it can follow a region that moves or grows slowly.
  closest->features = features;
  closest->frames_seen = std::min(closest->frames_seen + 1, max_frames_seen);
  return closest;
}

ClassifiedRegion* add_classified(ClassHistory& history, const RegionFeatures& features) {
  for (ClassifiedRegion& entry : history) {
    if (entry.state != State::free) continue;
    entry = {.state = State::seen_this_frame, .features = features, .frames_seen = 1};
    return &entry;
  }
  // With no free entry the region is not remembered, and the caller gets null.
  return nullptr;
}

void end_history_frame(ClassHistory& history) {
  for (ClassifiedRegion& entry : history) {
    // A known entry that no region matched in this frame is freed, so a single missed frame ends
    // its history.
    entry.state = entry.state == State::seen_this_frame ? State::known : State::free;
  }
}

}  // namespace vexa::touch
