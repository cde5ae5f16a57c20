// The settings of everything behind conditioning: one struct for each stage.
//
// x runs along a row and y across the rows. Lengths on the glass are in micrometres; positions
// are in output units, whose size the geometry gives. Signal levels are in counts of the delta.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/config/flag.h"

namespace vexa::touch {

inline constexpr int max_table_lines = 52;

struct PanelGeometry {
  int32_t rows;
  int32_t columns;
  int32_t y_extent;  // output units
  int32_t x_extent;
  float y_unit_um;  // the size of one output unit
  float x_unit_um;
  float row_pitch_um;
  float column_pitch_um;
  float first_row_um;  // from the panel's edge to the centre of the line
  float first_column_um;
  Flag exchange_axes;
  Flag mirror_x;
  Flag mirror_y;
  Flag use_line_tables;  // lines lie where the tables say, not at a constant pitch
  std::array<float, max_table_lines> row_positions_um;
  std::array<float, max_table_lines> column_positions_um;
};

struct DetectionConfig {
  int32_t touch_threshold;  // the lowest level at which the frame is cut
  int32_t peak_threshold;
  int32_t mass_threshold;
  Flag use_alternate_thresholds;
  int32_t alternate_peak_threshold;
  int32_t alternate_mass_threshold;
  int32_t moisture_peak_threshold;
  int32_t moisture_mass_threshold;
  Flag weak_peak_search;
  int32_t weak_peak_threshold;
  Flag strong_peak_suppression;
  int32_t strong_peak_threshold;
  Flag large_object_check;
};

// Both limits are level thresholds, in 1/16 count. A candidate inside either scores higher.
struct ResolverConfig {
  int32_t near_threshold_limit;  // distance from the thresholds chosen lately
  int32_t low_threshold_limit;
};

inline constexpr int template_length = 51;

template <int capacity>
struct ClassTemplates {
  uint8_t count;
  std::array<int16_t, capacity> offsets;
  std::array<int16_t, capacity * template_length> features;
  std::array<uint16_t, capacity * template_length> weights;
};

inline constexpr int max_network_inputs = 400;
inline constexpr int max_network_hidden = 100;
inline constexpr int max_network_outputs = 4;

struct NetworkConfig {
  Flag enable;
  uint16_t input_count;
  uint16_t hidden_count;
  uint16_t output_count;
  std::array<uint16_t, max_network_inputs> input_indices;  // from 1, into the 20 x 20 matrix
  std::array<float, max_network_inputs> input_means;
  std::array<float, max_network_inputs> input_scales;
  float input_offset;
  std::array<float, max_network_hidden> hidden_biases;
  std::array<float, max_network_hidden * max_network_inputs> hidden_weights;  // a row per unit
  std::array<float, max_network_outputs> output_biases;
  std::array<float, max_network_outputs * max_network_hidden> output_weights;  // a row per output
};

struct ClassifierConfig {
  Flag invert_enable;  // the classifier is on when this differs from count_network.enable
  Flag feature_dump;
  uint8_t max_regions;             // classified in one frame
  uint8_t match_distance;          // nodes; how far a region may move and keep its history
  uint16_t match_peak_difference;  // 1/16 count
  uint8_t match_node_difference;
  uint8_t grid_size;  // templates describe a region resampled to this many rows and columns
  ClassTemplates<50> one_touch;
  ClassTemplates<50> two_touches;
  ClassTemplates<30> three_touches;
  ClassTemplates<30> four_touches;
  NetworkConfig count_network;
  NetworkConfig gate_network;
};

// A touch of at least `nodes` nodes needs a peak above `peak`.
struct SizeLimit {
  uint16_t nodes;
  int16_t peak;
};

struct TrackerConfig {
  int32_t max_touches;
  int32_t gate_distance_um;  // how far a touch may be from where it was expected
  int32_t velocity_weight;   // the gate widens by this many times the touch's speed
  int32_t hypothesis_count;
  int32_t hold_time_us;  // how long a lost touch keeps its id
  int32_t confirm_time_us;
  int32_t noisy_confirm_time_us;  // noise level 2
  int32_t harsh_confirm_time_us;  // noise levels 3 and 4, and wet frames
  int32_t lost_time_us;
  int32_t noisy_lost_time_us;
  int32_t harsh_lost_time_us;  // noise levels 3 and 4
  int32_t quick_confirm_mass;
  uint8_t tentative_start_mode;
  int32_t jump_distance_squared;  // in (16 output units) squared
  int32_t jump_peak_sum;          // only a touch stronger than this can raise the jump flag
  int32_t jump_match_peak_sum;    // after a jump, touches this strong are matched by strength too
  int32_t jump_cost_limit;
  Flag use_size_table;
  std::array<SizeLimit, 10> size_table;  // by falling size
};

// Near an edge, a position moves outward by (quadratic * d + linear) * d, where d is its depth
// into the edge zone in output units.
struct EdgeCurve {
  float quadratic;
  float linear;
};

struct MapperConfig {
  int32_t finger_width_um;  // each edge zone is half as wide
  float weak_peak_pull;     // outward, as a share of its distance from its region's centre
  EdgeCurve x_low;
  EdgeCurve x_high;
  EdgeCurve y_low;
  EdgeCurve y_high;
  Flag clamp_output;  // positions within these margins outside the panel move onto its edge
  float y_low_margin_um;
  float y_high_margin_um;
  float x_low_margin_um;
  float x_high_margin_um;
};

struct ShapeConfig {
  Flag enable;
  int32_t amplitude_scale;  // 1/256
  int32_t filter_weight;    // of the old value, in 1/8
};

struct SmoothingConfig {
  Flag enable;
  int32_t motion_scale;  // 16 is nominal; a larger one smooths faster motion too
};

struct LockConfig {
  Flag enable;
  uint32_t lock_radius_um;
  uint32_t relock_radius_um;  // once the touch has moved
  uint32_t still_threshold_um;
};

struct EdgeExitConfig {
  Flag enable;
  float band_um;       // a touch last seen this near an edge may have left over it
  float overshoot_um;  // how far beyond the edge its next position must lie
};

struct ReportConfig {
  Flag catch_up;
  int32_t catch_up_limit;  // positions: 0, 1, 2 or 4
  Flag apply_offsets;
  int32_t x_offset;  // output units
  int32_t y_offset;
  uint16_t left_margin_um;  // the zones in which a new touch can be held back
  uint16_t right_margin_um;
  uint16_t top_margin_um;
  uint16_t bottom_margin_um;
};

struct ProcessorConfig {
  PanelGeometry panel;
  DetectionConfig detection;
  ResolverConfig resolver;
  ClassifierConfig classifier;
  TrackerConfig tracker;
  MapperConfig mapper;
  ShapeConfig shape;
  SmoothingConfig smoothing;
  LockConfig lock;
  EdgeExitConfig edge_exit;
  ReportConfig report;
};

}  // namespace vexa::touch
