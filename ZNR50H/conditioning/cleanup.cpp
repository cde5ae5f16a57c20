/*
 * Cleans a wet frame in place: clean_wet_delta() turns the delta into a ratio image, has that
 * labelled, measures one blob per label and marks the nodes worth keeping. A blob takes its peak
 * from the delta but its smallest ratio from the ratio image, so both must still match the labels
 * when it is measured. The marks alone decide what survives. The ratio and mark buffers are
 * refilled on each call, so nothing carries over between frames.
 */
#include "ZNR50H/conditioning/cleanup.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int window_reach = 3;  // 7 x 7 nodes

enum Mark : uint8_t { unmarked, near_peak, kept };

struct Blob {
  int peak = INT32_MIN;
  int peak_row = 0;
  int peak_column = 0;
  int smallest_ratio = INT32_MAX;
};

void clear_band(Samples delta, Band band) {
  for (int16_t& value : delta) value = band.holds(value) ? int16_t{0} : value;
}

// Never 0, so the caller can divide by it. With a ceiling of 50, a minimum of 20 is returned as
// 20, while 0 and 60 both give 1, which leaves the node's own value as its ratio.
int ratio_divisor(ConstImage delta, int row, int column, const CleanupConfig& config) {
  int smallest = INT16_MAX;
  for_each_neighbour(delta, row, column, window_reach,
                     [&](int r, int c) { smallest = std::min<int>(smallest, delta.at(r, c)); });
  return smallest == 0 || smallest > config.neighbour_ceiling ? 1 : smallest;
}

// Also zeroes the nodes that stand too high over too deep a hollow.
void normalise_by_neighbour_minimum(Image ratio, Image delta, const CleanupConfig& config) {
  std::fill(ratio.values.begin(), ratio.values.end(), 0);
  for (int row = 0; row < delta.rows; ++row) {
    for (int column = 0; column < delta.columns; ++column) {
      // A reference into the delta, so a node zeroed below counts as 0 in the windows of the nodes
      // scanned after it.
      int16_t& value = delta.at(row, column);
      if (value <= config.ratio_level) continue;
      const int divisor = ratio_divisor(delta, row, column, config);
      if (divisor < config.splash_neighbour_level && value > config.splash_level) value = 0;
      ratio.at(row, column) = wrap16(value / divisor);
    }
  }
}

void track_label_peak(Blob& blob, int value, int row, int column) {
  // Strictly greater, so the first of several equal peaks in scan order stays.
  if (value > blob.peak) blob = {value, row, column, blob.smallest_ratio};
}

void track_label_minimum(Blob& blob, int ratio) {
  blob.smallest_ratio = std::min(blob.smallest_ratio, ratio);
}

PerLabel<Blob> measure_blobs(const Labels& labels, ConstImage delta, ConstImage ratio) {
  PerLabel<Blob> blobs;
  for (int row = 0; row < delta.rows; ++row) {
    for (int column = 0; column < delta.columns; ++column) {
      const uint8_t label = labels.map.at(row, column);
      if (label == 0) continue;
      track_label_peak(blobs[label], delta.at(row, column), row, column);
      track_label_minimum(blobs[label], ratio.at(row, column));
    }
  }
  return blobs;
}

bool is_finger(const Blob& blob, int nodes, const CleanupConfig& config) {
  return (nodes >= config.keep_nodes || blob.smallest_ratio <= config.keep_ratio) &&
         blob.peak >= config.keep_peak;
}

// A finger keeps the nodes beside its own peak, and those beside any other peak close by.
void grow_selected_blobs(Grid<uint8_t> marks, const PerLabel<Blob>& blobs, const Labels& labels,
                         const CleanupConfig& config) {
  std::fill(marks.values.begin(), marks.values.end(), unmarked);
  // Every peak is marked before any finger grows, those of rejected blobs too. In a single loop, a
  // later peak would turn kept nodes back to near_peak.
  for (int label = 1; label <= labels.count; ++label) {
    for_each_near(marks, blobs[label].peak_row, blobs[label].peak_column, 1,
                  [&](int r, int c) { marks.at(r, c) = near_peak; });
  }
  for (int label = 1; label <= labels.count; ++label) {
    const Blob& blob = blobs[label];
    if (!is_finger(blob, labels.nodes[label], config)) continue;
    for_each_near(marks, blob.peak_row, blob.peak_column, window_reach, [&](int r, int c) {
      if (marks.at(r, c) == near_peak) marks.at(r, c) = kept;
    });
  }
}

void clear_unlabelled_nodes(Samples delta, std::span<const uint8_t> marks) {
  // Goes by the marks, not the labels: a labelled node that no finger kept is zeroed too.
  for (size_t i = 0; i < delta.size(); ++i) delta[i] = marks[i] == kept ? delta[i] : int16_t{0};
}

}  // namespace

void clean_wet_delta(Cleanup& cleanup, const CleanupConfig& config, Image delta, Labels& labels) {
  const Image ratio = {cleanup.ratio, delta.rows, delta.columns};
  clear_band(delta.values, config.cleared_band);
  normalise_by_neighbour_minimum(ratio, delta, config);
  label_threshold_8conn(labels, ratio, 0, 0);
  grow_selected_blobs({cleanup.marks, delta.rows, delta.columns},
                      measure_blobs(labels, delta, ratio), labels, config);
  clear_unlabelled_nodes(delta.values, cleanup.marks);
}

}  // namespace vexa::touch
