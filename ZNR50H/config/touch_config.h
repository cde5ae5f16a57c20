// The decoded configuration. A parameter that no file has set is 0.
#pragma once

#include "ZNR50H/config/conditioning_config.h"
#include "ZNR50H/config/search_config.h"
#include "ZNR50H/detection/processor_config.h"

namespace vexa::touch {

struct TouchLibConfig {
  FrameConfig frame;
  SensitivityConfig sensitivity;
  CommonModeConfig common_mode;
  BaselineConfig baseline;
  MetricConfig metric;
  RecoveryConfig recovery;
  DriftConfig drift;
  NormalizationConfig normalization;
  NoiseConfig noise;
  LargeObjectConfig large_object;
  MoistureConfig moisture;
  CleanupConfig cleanup;
  SelfChannelConfig channels;
  ProfileConfig row_profile;
  ProfileConfig column_profile;
  FreqSearchConfig search;
  ProcessorConfig processor;

  int rows() const { return processor.panel.rows; }
  int columns() const { return processor.panel.columns; }
  int nodes() const { return rows() * columns(); }
  // The values of the chip's image: the nodes, then the extra rows.
  int raw_values() const { return nodes() + frame.extra_rows * columns(); }
  int samples_per_channel() const { return channels.sampling == 1 ? 1 : rows(); }
};

struct ConfigHeader {
  bool main_present;
  bool alternate_present;
  uint32_t words[2];
};

// All that a configuration file holds. The processing runs on the main configuration.
struct ConfigContainer {
  ConfigHeader header;
  TouchLibConfig main;
  TouchLibConfig alternate;
};

}  // namespace vexa::touch
