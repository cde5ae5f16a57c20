// From the chip's image to the delta in which detection looks for touches.
#pragma once

#include <vector>

#include "ZNR50H/conditioning/baseline.h"
#include "ZNR50H/conditioning/cleanup.h"
#include "ZNR50H/conditioning/drift.h"
#include "ZNR50H/conditioning/large_object.h"
#include "ZNR50H/conditioning/moisture.h"
#include "ZNR50H/conditioning/self_capacitance.h"
#include "ZNR50H/conditioning/sensor_pattern.h"
#include "ZNR50H/records/scan_input.h"
#include "ZNR50H/search/frequency_search.h"
#include "common/level_threshold.h"
#include "variant.h"

namespace vexa::touch {

// Any value but `frozen` lets the baseline track.
enum class BaselineUpdate : uint16_t { unset = 0, frozen = 1, on = 2 };

// What conditioning hands to detection.
struct StageRecord {
  ConstSamples delta;
  int noise_level = 0;
  bool no_processing = false;
  bool large_object = false;
  bool moisture = false;
};

// What the recent frames have suggested about the baseline.
struct BaselineWatch {
  BaselineMode mode;
  Recovery recovery;
  Drift drift;
  Extremes extremes;  // of the delta, before the temporal filter
  bool touch_present = false;
};

// Every buffer is allocated here, once.
struct Conditioner {
  Conditioner(const TouchLibConfig& settings, CaptureList& capture_list,
              FrequencySearch& frequency_search);

  // The node rows of an image of this panel.
  Image nodes_of(std::vector<int16_t>& values) const {
    return {Samples(values).first(config.nodes()), config.rows(), config.columns()};
  }
  Image delta() { return nodes_of(current); }

  const TouchLibConfig& config;
  const PatternHooks& hooks;
  CaptureList& capture;
  FrequencySearch& search;

  // The frame in hand.
  BlockSet blocks;
  uint16_t frame_number = 0;
  std::vector<int16_t> current;  // the raw image, whose node rows become the delta
  std::vector<int16_t> scratch;
  std::vector<int16_t> metric_image;
  Labels labels;

  Baseline baseline;
  BaselineUpdate update_mode = BaselineUpdate::unset;
  BaselineWatch watch;
  BorderDip border_dip;
  Sensitivity sensitivity;
  Normalization normalization;
  variant::TemporalFilter filter;
  Moisture moisture;
  LargeObject large_object;
  Cleanup cleanup;
  int recent_touch_count = 0;  // detection keeps it up to date

  SelfProfile row_profile;
  SelfProfile column_profile;
  SelfChannels channels;
};

// Conditioning's share of a full reset.
void reset_conditioner(Conditioner& conditioner);

// The profiles and channels of any scan. One that the scan does not carry keeps its values.
void take_self_measurements(Conditioner& conditioner, const BlockSet& blocks);

// Makes a touch scan the frame in hand, for one of the two functions after it.
void take_image(Conditioner& conditioner, const ScanInput& scan);
void adopt_frame_as_baseline(Conditioner& conditioner);
// Also completes `measured`, for the frequency search.
StageRecord condition_frame(Conditioner& conditioner, SearchInput& measured);

void load_baselines(Conditioner& conditioner, const BlockSet& blocks);

// For the two halves of condition_frame().
NoiseMetric measure_roughness(Conditioner& conditioner, std::vector<int16_t>& image);
void capture_with_profiles(Conditioner& conditioner, CaptureStage stage, ConstSamples image);

}  // namespace vexa::touch
