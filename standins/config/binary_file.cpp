/*
 * Lays a map of named numbers out as a fixed binary image of 13290 bytes. Constant tables give
 * each name an offset and a width within its block, and assemble_binary_file adds the start of the
 * block and builds the compound names. Assembly holds the zeroed image next to a copy of the
 * settings, and placing a value removes it from that copy. Whatever is left in the copy after the
 * last table has no place in the format, which is how unknown names are found.
 */
#include "standins/config/binary_file.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace vexa::standin {
namespace {

constexpr int header_size = 160;
constexpr int touch_size = 252;
constexpr int classifier_size = 960;
constexpr int chip_size = 11918;
constexpr int touch_start = header_size;
constexpr int classifier_start = touch_start + touch_size;
// The sections follow each other without gaps: touch at 160, classifier at 412, chip at 1372, and
// the end at 1372 + 11918 = 13290.
constexpr int chip_start = classifier_start + classifier_size;

constexpr int frequency_count = 7;
constexpr int frequencies_start = chip_start + 60;
// Seven blocks after the first 60 bytes fill the chip section exactly: 60 + 7 * 1694 = 11918. A
// larger count or size needs a larger chip_size, or the last block would run past the file.
constexpr int frequency_size = 1694;
// Four tables of 14 bytes run from 192 to 248 of the touch section, where
// OBJECT_CLASSIFIER_STARTUP_MODE begins.
constexpr int comp_tables_start = touch_start + 192;
constexpr int comp_table_size = 14;
constexpr int class_size = 160;
// Ten features take 120 of the 160 bytes of a class. The other 40 have no name and stay 0.
constexpr int feature_size = 12;

constexpr std::string_view product = "ZW D7";

// Offsets count from the start of the block that a table describes, not from the start of the
// file, so one table serves every repeat of its block. Widths are in bytes, and a count of 0 means
// a single value whose name has no index.
struct Field {
  const char* name;
  int offset;
  int width = 2;
  int count = 0;  // of an array
};

constexpr Field header_fields[] = {
    {"HeaderMagic", 128},       {"Panel", 130},       {"Vendor", 132},
    {"Display", 134},           {"Word136", 136},     {"Word138", 138},
    {"Version", 140},           {"Protocol", 142},    {"TouchSize", 144, 4},
    {"ClassifierSize", 148, 4}, {"ChipSize", 152, 4}, {"CheckWord", 158},
};

constexpr Field touch_fields[] = {
    {"FrameRate_Active", 0},
    {"FrameRate_Idle", 2},
    {"T_IdleOut", 4},
    {"TouchRptMode", 6, 1},
    {"MaxFinger", 7, 1},
    {"DiscreteButton", 8, 2, 4},
    {"X_Range", 16},
    {"Y_Range", 18},
    {"FramesApplied4_ThMov0", 24},
    {"Threshold_Movement1", 26},
    {"Threshold_Movement0", 28},
    {"water_rejection", 34},
    {"GainConfig", 52},
    {"BaselineControl", 54},
    {"DefaultScanFrequency", 56},
    {"man_test_frequency", 58},
    {"NorSensitivityThres", 62},
    {"HighSensitivityThres", 64},
    {"TrackThreshold", 66, 1},
    {"Freq_Hoping_Interval", 67, 1},
    {"default_freq_hopping_interval", 68},
    {"Buttonthresh_Pressed", 70},
    {"Buttonthresh_Release", 72},
    {"F2F1_Percentage", 74},
    {"MTC_bitmap", 76, 1},
    {"Freq_Hoping_NoiseThd", 77, 1},
    {"DSPThread_PosTouch", 78},
    {"DSPThread_NegTouch", 80},
    {"DSPThread_Stylus", 82},
    {"BaselineThreshold_Positive", 84},
    {"BaselineThreshold_Negative", 86},
    {"Finger_Energy_Min", 88},
    {"Stylus_peak_min", 90},
    {"HoverPeak_Thd", 92, 2, 10},
    {"HoverLiftPeak_Thd", 112, 2, 10},
    {"Threshold_Noise_Min", 132},
    {"Threshold_Noise_Max", 134},
    {"Threshold_Max", 136},
    {"Threshold_Edge_Max", 138},
    {"Edge_swipe_snap_ratio", 140},
    {"Palm_Det_Threshold", 142},
    {"PalmGuard", 144},
    {"DebounceThreshold", 146},
    {"Debounceframes2ignore", 148},
    {"Debounceframes2ignore_Clean", 150},
    {"GripVirtualRegionCfg", 152},
    {"MaxThdSlope", 154},
    {"MaxThdOffset", 156},
    {"esd_pixel_thd", 158},
    {"OBJECT_CLASSIFIER_STARTUP_MODE", 248, 4},
};

constexpr const char* comp_tables[] = {"comp_x_finger", "comp_y_finger", "comp_x_stylus",
                                       "comp_y_stylus"};
constexpr Field comp_table_fields[] = {{".start_value", 0, 1}, {".table", 1, 1, 13}};

constexpr const char* classes[] = {"HOVER", "STYLUS", "FINGER", "PALM", "ERASER", "WATER"};
constexpr const char* features[] = {"PEAK",      "ENERGY",        "PIXNUM",         "E2B",
                                    "E2P",       "L_VAL",         "ENERGY_SQUARED", "ENERGY_ES2E",
                                    "PEAKINESS", "9PIX_PEAKINESS"};
constexpr Field feature_fields[] = {{"_low", 4, 4}, {"_high", 8, 4}};

constexpr Field chip_fields[] = {
    {"panel_id", 0},
    {"row", 2, 1},
    {"col", 3, 1},
    {"row_array", 4, 1, 30},
    {"col_array", 34, 1, 22},
    {"split_count", 56, 1},
    {"split_route", 57, 1},
    {"kb14_config_count", 58, 1},
};

// The names begin with a dot because they are appended to an element. For
// kb14_freq_config[1].gain[3] the offset in the file is 1432 + 1694 + 6 + 3 * 2 = 3138.
constexpr Field frequency_fields[] = {
    {".frequency", 0},
    {".gain", 6, 2, 22},
    {".offset", 50, 2, 22},
    {".tx_phase_delays", 98, 2, 4},
    {".cor_phase_delays", 106, 2, 4},
    {".cor_phase_b_delays", 114, 2, 4},
    {".mutual_offset_phase_delay", 122, 2, 2},
    {".mutual_offset_split_phase_delay", 126},
    {".self_offset_phase_delay", 132, 2, 2},
    {".mutual_gsel", 334},
    {".self_gsel", 336},
    {".mutual_cycle", 338},
    {".self_cycle", 340},
    {".self_offset_shift", 342},
    {".signal_peaks", 344, 2, 660},
    {".nine_region_gain", 1664, 2, 9},
    {".actual_peak", 1682},
    {".sf_shift", 1684, 1},
    {".idle_positive_threshold", 1686},
    {".idle_negative_threshold", 1688},
};

// A file, and the settings that are still to go into it.
struct Assembly {
  // Has its full size before the first call of place, which writes by index and does not grow it.
  std::vector<uint8_t> file;
  Settings left;

  void place(const std::string& name, int offset, int width) {
    // extract takes the entry out of the map, so that only names without a place remain for the
    // final check. A field without a setting gives an empty node, and its bytes keep their 0.
    const auto setting = left.extract(name);
    if (setting.empty()) return;
    for (int i = 0; i < width; ++i) {
      // Low byte first: 0x55AA in two bytes becomes AA 55. Bits above the width are dropped, so -2
      // in two bytes becomes FE FF.
      file[offset + i] = static_cast<uint8_t>(setting.mapped() >> (8 * i));
    }
  }

  void place(const std::string& prefix, int start, std::span<const Field> fields) {
    for (const Field& field : fields) {
      const std::string name = prefix + field.name;
      if (field.count == 0) place(name, start + field.offset, field.width);
      for (int i = 0; i < field.count; ++i) {
        // Elements lie one width apart: DiscreteButton[3] goes to 160 + 8 + 3 * 2 = 174.
        place(element(name, i), start + field.offset + i * field.width, field.width);
      }
    }
  }
};

}  // namespace

std::vector<uint8_t> assemble_binary_file(const Settings& settings) {
  Assembly assembly{std::vector<uint8_t>(chip_start + chip_size), settings};
  std::copy(product.begin(), product.end(), assembly.file.begin());
  // insert leaves a name that is already there alone, so settings that bring their own CheckWord
  // or sizes win over these defaults.
  assembly.left.insert({{"HeaderMagic", 0x55AA},
                        {"Protocol", 254},
                        {"TouchSize", touch_size},
                        {"ClassifierSize", classifier_size},
                        {"ChipSize", chip_size},
                        {"CheckWord", 0x5A5A}});

  assembly.place("", 0, header_fields);
  assembly.place("", touch_start, touch_fields);
  for (int i = 0; i < std::ssize(comp_tables); ++i) {
    assembly.place(comp_tables[i], comp_tables_start + i * comp_table_size, comp_table_fields);
  }
  for (int i = 0; i < std::ssize(classes); ++i) {
    for (int j = 0; j < std::ssize(features); ++j) {
      // The order of both name lists is the order in the file. FINGER_FEATURE_E2B_low, with class
      // 2 and feature 3, goes to 412 + 320 + 36 + 4 = 772.
      assembly.place(std::string(classes[i]) + "_FEATURE_" + features[j],
                     classifier_start + i * class_size + j * feature_size, feature_fields);
    }
  }
  assembly.place("", chip_start, chip_fields);
  for (int i = 0; i < frequency_count; ++i) {
    assembly.place(element("kb14_freq_config", i), frequencies_start + i * frequency_size,
                   frequency_fields);
  }

  // Has to follow the last table. The map is sorted, so the error names the first leftover in that
  // order, even if there are several.
  if (!assembly.left.empty()) {
    throw std::runtime_error("the file has no place for " + assembly.left.begin()->first);
  }
  return assembly.file;
}

}  // namespace vexa::standin
