// The settings of everything between the chip's image and detection: one struct for each stage.
// Signal levels are in counts of the delta. A metric is a result of the sensor pattern's noise
// metric, which grows with the roughness of an image.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/config/flag.h"

namespace vexa::touch {

inline constexpr int max_nodes = 2080;

struct FrameConfig {
  int32_t extra_rows;  // they follow the node rows, and see noise but no touch
  int32_t noise_lines;
  int32_t noise_line_length;
  int32_t report_rate;  // frames per second
  uint16_t sensor_pattern;
};

struct SensitivityConfig {
  uint8_t start_high;
  int16_t normal_threshold;
  int16_t high_threshold;
};

// Only values strictly between -below and +above take part in a median.
struct MedianWindow {
  int16_t below;
  int16_t above;
};

struct CommonModeConfig {
  uint8_t mode;       // 0 rows, then columns; 1 rows; 2 columns; anything else is off
  uint8_t split_row;  // the first row of a column's second segment; 0 if there is none
  MedianWindow row_window;
  MedianWindow column_window;
};

// The baseline follows the image only while the whole delta stays within these.
struct TrackingLimits {
  int16_t touch_threshold;
  int16_t high_limit;
  int16_t low_limit;
  uint16_t hold_frames;  // how long the adaptive mode keeps these limits
};

struct BaselineConfig {
  uint16_t mode;  // 1 adaptive; 3 always the fast limits; anything else the normal ones
  TrackingLimits normal;
  TrackingLimits fast;
  int16_t activity_level;  // a larger delta ends the adaptive mode's fast limits
  int16_t dip_level;       // a smaller delta is a dip, such as a lifted finger leaves
  uint16_t update_mode;    // at start-up
  uint16_t shift;          // a settled baseline moves by 1 / 2^(shift + 1) of its error
  uint16_t settle_frames;
  uint16_t track_interval;  // frames, a power of two
};

struct MetricConfig {
  int16_t high_limit;
  int16_t low_limit;
};

// Compares the baseline with the candidate baseline block by block. Scores are as the metric's.
struct BlockCheckConfig {
  Flag enable;
  int16_t dip_level;  // the check looks only while some inner node is below this
  uint16_t large_rise;
  uint16_t small_rise;
  uint16_t fall;
  uint16_t delay_checks;
};

struct RecoveryConfig {
  uint16_t check_interval;  // frames, a power of two
  uint8_t noise_level_limit;
  uint16_t initial_lowest_metric;

  // The baseline is rougher than the panel now is.
  uint16_t metric_margin;
  uint16_t rough_checks;
  BlockCheckConfig blocks;

  // Many nodes are off, though the panel is as smooth as the baseline.
  int16_t raised_level;
  uint16_t raised_nodes;
  int16_t sunk_level;
  uint16_t sunk_nodes;
  int16_t metric_gap_low;
  int16_t metric_gap_high;
  Flag ignore_stripes;
  uint16_t offset_checks;

  uint16_t floor_level;  // no touch lifts every node above this
  uint16_t border_dip_frames;
};

struct DriftConfig {
  Flag enable;
  uint16_t mark_frames;  // how long an active block is left out; only the low byte counts
  uint16_t drift_level;
  uint16_t minimum_nodes;
  uint16_t peak_limit;
  uint16_t activity_level;
  uint16_t confirm_frames;
};

// The panel as measured at one scan frequency.
struct CalibrationSet {
  std::array<int16_t, max_nodes> metric_offsets;
  int16_t reference;
  std::array<int16_t, max_nodes> responses;  // a node's gain is the reference over its response
};

struct NormalizationConfig {
  Flag use_gains;
  Flag use_offsets;
  Flag normalize_metric;
  uint16_t strength;  // 1/16; 0 is unity too
  std::array<CalibrationSet, 10> sets;
};

struct FilterStep {
  uint16_t frames;  // averaged
  uint16_t shift;   // of the first-order filter
};

struct NoiseConfig {
  uint16_t level_limits[4];           // the most profile noise of the levels 0 to 3
  std::array<FilterStep, 5> filters;  // from noise level 1 up
};

struct LargeObjectConfig {
  Flag enable;
  Flag fill_gaps;
  int16_t level;
  uint16_t solid_nodes;
  uint16_t solid_interior_nodes;
  uint16_t hollow_min_nodes;  // a smaller object is large too if its interior is weak
  uint16_t hollow_max_nodes;
  uint16_t hollow_interior_nodes;
  uint16_t hollow_weak_nodes;
  int16_t weak_level;
  uint32_t suppress_frames;
  uint32_t release_frames;
};

// Both ends are excluded.
struct Band {
  int16_t low;
  int16_t high;

  constexpr bool holds(int value) const { return value > low && value < high; }
};

struct MoistureConfig {
  Flag enable;
  int16_t excursion_high;
  int16_t excursion_low;
  uint16_t hold_frames;  // without a decision, after an excursion
  uint8_t touch_limit;   // no decision with this many touches

  // A seed is a node in a wet neighbourhood.
  Band seed_band;
  Band neighbour_band;
  uint8_t band_neighbours;
  int16_t high_neighbour_level;
  uint8_t high_neighbour_limit;
  uint8_t seed_distance;  // nodes
  uint8_t confirm_frames;

  // A frame with this much signal shows a hand, not water.
  int16_t strong_level;
  uint16_t strong_node_limit;
  int16_t region_level;
  uint16_t region_node_limit;

  // Any of these keeps a panel wet that no longer shows a seed.
  int16_t stay_noise_level;
  uint16_t stay_largest;
  int16_t stay_smallest;
};

// What is kept of a wet frame. A node's ratio is its value over the smallest value around it.
struct CleanupConfig {
  Band cleared_band;
  int16_t ratio_level;
  int16_t neighbour_ceiling;
  int16_t splash_neighbour_level;  // a node above splash_level beside one below this is water
  int16_t splash_level;
  uint16_t keep_nodes;
  int16_t keep_ratio;
  int16_t keep_peak;
};

struct SelfChannelConfig {
  uint8_t count;
  uint8_t sampling;  // 1: one sample a channel; anything else: one for each row
  uint8_t scale;     // 1/16
  uint16_t on_level;
  uint16_t off_level;
  uint8_t noise_shift;  // both levels rise by the noise level shifted left by this
  uint16_t level_ceiling;
  uint16_t debounce_ms;
  uint16_t suppress_ms;  // a channel that comes on this soon after a touch is not reported
  uint16_t tracking_band;
};

struct ProfileConfig {
  uint8_t used;
  uint16_t tracking_band;
};

}  // namespace vexa::touch
