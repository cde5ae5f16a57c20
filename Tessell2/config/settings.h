// Everything that a configuration file sets. Fields are named as its keys are. The records are the
// same in every engine; each engine's field tables say which of the fields its files carry.
#pragma once

#include "Tessell2/pipeline/class_table.h"
#include "Tessell2/sizes.h"

namespace vexa::engine {

// An edge-linearisation table.
struct CompTable {
  uint8_t start_value;
  std::array<uint8_t, 13> table;
};

// The two parts of X_Range and Y_Range.
inline constexpr uint16_t range_mirror_flag = 0x8000;
inline constexpr uint16_t range_mask = 0x7FFF;

struct TouchConfig {
  int16_t FrameRate_Active;  // Hz
  int16_t FrameRate_Idle;    // Hz
  uint16_t T_IdleOut;        // ms
  uint8_t TouchRptMode;
  uint8_t MaxFinger;
  std::array<int16_t, 4> DiscreteButton;
  int16_t X_Range;
  int16_t Y_Range;
  uint16_t FramesApplied4_ThMov0;
  uint16_t Threshold_Movement1;
  uint16_t Threshold_Movement0;
  uint16_t water_rejection;
  uint16_t GainConfig;
  uint16_t BaselineControl;       // mode in bits 15..14, rate in bits 13..0
  uint16_t DefaultScanFrequency;  // 0.1 kHz
  uint16_t man_test_frequency;    // 0.1 kHz
  uint16_t NorSensitivityThres;
  uint16_t HighSensitivityThres;
  uint8_t TrackThreshold;
  uint8_t Freq_Hoping_Interval;
  uint16_t default_freq_hopping_interval;  // s
  int16_t Buttonthresh_Pressed;
  int16_t Buttonthresh_Release;
  uint16_t F2F1_Percentage;
  uint8_t MTC_bitmap;
  uint8_t Freq_Hoping_NoiseThd;
  int16_t DSPThread_PosTouch;
  int16_t DSPThread_NegTouch;
  int16_t DSPThread_Stylus;
  int16_t BaselineThreshold_Positive;
  int16_t BaselineThreshold_Negative;
  int16_t Finger_Energy_Min;
  int16_t Stylus_peak_min;
  std::array<uint16_t, 10> HoverPeak_Thd;
  std::array<uint16_t, 10> HoverLiftPeak_Thd;
  int16_t Threshold_Noise_Min;
  int16_t Threshold_Noise_Max;
  int16_t Threshold_Max;
  int16_t Threshold_Edge_Max;
  int16_t Edge_swipe_snap_ratio;
  uint16_t Palm_Det_Threshold;
  uint16_t PalmGuard;
  uint16_t DebounceThreshold;
  uint16_t Debounceframes2ignore;
  uint16_t Debounceframes2ignore_Clean;
  uint16_t GripVirtualRegionCfg;
  uint16_t MaxThdSlope;
  uint16_t MaxThdOffset;
  int16_t esd_pixel_thd;
  CompTable comp_x_finger;
  CompTable comp_y_finger;
  CompTable comp_x_stylus;
  CompTable comp_y_stylus;
};

// How the chip scans at one frequency.
struct FrequencyConfiguration {
  uint16_t frequency;  // 0.1 kHz; 0 marks an empty slot
  std::array<uint16_t, max_cols> gain;
  std::array<uint16_t, max_cols> offset;
  std::array<int16_t, 4> tx_phase_delays;
  std::array<uint16_t, 4> cor_phase_delays;
  std::array<uint16_t, 4> cor_phase_b_delays;
  std::array<int16_t, 2> mutual_offset_phase_delay;
  uint16_t mutual_offset_split_phase_delay;
  uint16_t mutual_gsel;
  uint16_t mutual_cycle;
  std::array<int16_t, max_pixels> signal_peaks;
  std::array<uint16_t, 9> nine_region_gain;
  uint16_t actual_peak;

  // Kept for the host; they never reach the chip.
  uint16_t self_frequency;
  uint16_t self_gain;
  uint16_t self_offset;
  std::array<int16_t, 2> self_offset_amplitude;
  std::array<int16_t, 2> self_offset_phase_delay;
  uint16_t self_row_mode;
  uint16_t self_col_coarse;
  std::array<uint16_t, max_cols> self_col_fine;
  std::array<uint16_t, max_cols> self_col_offset;
  uint16_t self_row_coarse;
  std::array<uint16_t, max_rows> self_row_fine;
  uint16_t self_gsel;
  uint16_t self_cycle;
  uint16_t self_offset_shift;
  uint8_t sf_shift;
  uint16_t idle_positive_threshold;
  uint16_t idle_negative_threshold;
  uint16_t self_idle_pthd;
  uint16_t self_idle_nthd;
};

struct ChipConfiguration {
  uint16_t panel_id;
  uint8_t row;
  uint8_t col;
  RowMap row_array;
  ColumnMap col_array;
  uint8_t split_count;
  uint8_t split_route;
  uint8_t config_count;
  std::array<FrequencyConfiguration, max_frequency_configs> freq_config;
};

// Never cleared: a load changes only what its file holds.
struct Settings {
  TouchConfig touch_config{};
  ChipConfiguration chip{};
  ClassTable classes = init_classifier_tables();
  int32_t classifier_startup_mode = 0;
  uint32_t chip_type = variant::any_chip_type;  // as the file names it
};

}  // namespace vexa::engine
