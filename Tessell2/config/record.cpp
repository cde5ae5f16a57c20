// The ConfigurationRecord: a head, then a block for each frequency configuration, one word for
// each element.
#include <algorithm>

#include "Tessell2/config/storage.h"
#include "common/fixed_point.h"
#include "fields.h"

namespace vexa::engine {
namespace {

// The order is the same in every engine. Each records those of these fields that it has.
// clang-format off
constexpr std::string_view head_keys[] = {
    "row", "col", "FrameRate_Active", "FrameRate_Idle", "T_IdleOut", "TouchRptMode", "MaxFinger",
    "row_array", "col_array", "DiscreteButton", "X_Range", "Y_Range",
    "FramesApplied4_ThMov0", "Threshold_Movement1", "Threshold_Movement0",
    "BaselineControl", "DefaultScanFrequency", "NorSensitivityThres", "HighSensitivityThres",
    "split_count", "split_route", "man_test_frequency", "esd_pixel_thd",
    "DSPThread_NegTouch", "BaselineThreshold_Positive", "BaselineThreshold_Negative",
    "Finger_Energy_Min", "HoverPeak_Thd", "HoverLiftPeak_Thd",
    "Threshold_Noise_Min", "Threshold_Noise_Max", "Threshold_Max",
    "DebounceThreshold", "Debounceframes2ignore", "Debounceframes2ignore_Clean",
    "MaxThdOffset", "MaxThdSlope",
    "comp_x_finger", "comp_y_finger", "comp_x_stylus", "comp_y_stylus"};
constexpr std::string_view block_keys[] = {
    "frequency", "gain", "offset", "tx_phase_delays", "cor_phase_delays", "cor_phase_b_delays",
    "mutual_offset_split_phase_delay", "mutual_offset_phase_delay", "self_offset_phase_delay",
    "self_col_offset", "self_channel_offset",
    "mutual_gsel", "self_gsel", "mutual_cycle", "self_cycle", "self_offset_shift",
    "actual_peak", "signal_peaks", "sf_shift"};
// clang-format on

// The record extends the sign of these, although the engine takes them as unsigned.
constexpr bool is_exported_signed(std::string_view key) {
  return key == "mutual_offset_split_phase_delay" || key == "actual_peak";
}

// A field without elements stands for one that this engine does not record.
constexpr Field recorded_field(std::string_view key) {
  if (key == "DiscreteButton" && !variant::records_discrete_buttons) return {};
  for (const Fields fields : {Fields(variant::touch_fields), Fields(variant::chip_fields),
                              Fields(variant::frequency_fields)}) {
    const size_t index = field_index(fields, key);
    if (index == fields.size()) continue;
    return is_exported_signed(key) ? fields[index].shown_signed() : fields[index];
  }
  return {};
}

template <size_t Count>
constexpr std::array<Field, Count> recorded_fields(const std::string_view (&keys)[Count]) {
  std::array<Field, Count> fields;
  std::transform(keys, keys + Count, fields.begin(), recorded_field);
  return fields;
}

constexpr int word_count(Fields fields) {
  size_t words = 0;
  for (const Field& field : fields) words += field.count;
  return static_cast<int>(words);
}

constexpr size_t exported_words(size_t config_count) {
  return variant::record_head_words + config_count * variant::record_block_words;
}

constexpr auto head_fields = recorded_fields(head_keys);
constexpr auto block_fields = recorded_fields(block_keys);
static_assert(word_count(head_fields) == variant::record_head_words);
static_assert(word_count(block_fields) == variant::record_block_words);
static_assert(exported_words(max_frequency_configs) <= variant::config_record_words);

// Calls `visit(field, element index, word index)` for every word of the exported form.
template <typename Visit>
void for_each_word(size_t config_count, Visit visit) {
  size_t word = 0;
  const auto visit_field = [&](const Field& field) {
    for (size_t index = 0; index < field.count; ++index) visit(field, index, word++);
  };
  for (const Field& field : head_fields) visit_field(field);
  for (size_t config = 0; config < config_count; ++config) {
    for (const Field& field : block_fields) visit_field(field.in_configuration(config));
  }
}

}  // namespace

void export_config_record(const Settings& settings, ConfigurationRecord& record) {
  // A file may state any count.
  const size_t config_count = std::min<size_t>(settings.chip.config_count, max_frequency_configs);
  for_each_word(config_count, [&](const Field& field, size_t index, size_t word) {
    record[word] = low32(field_value(settings, field, index));
  });
  std::fill(record.begin() + exported_words(config_count), record.end(), 0);
}

bool config_record_fits(std::span<const uint32_t> record) {
  if (record.empty()) return false;
  const uint8_t config_count = low8(record[0]);
  return config_count <= max_frequency_configs && record.size() - 1 >= exported_words(config_count);
}

int import_config_record(std::span<const uint32_t> record, Settings& settings) {
  if (!config_record_fits(record)) return -1;
  const uint8_t config_count = low8(record[0]);
  const std::span<const uint32_t> words = record.subspan(1);

  settings.chip.config_count = config_count;
  for_each_word(config_count, [&](const Field& field, size_t index, size_t word) {
    store_field_value(settings, field, index, words[word]);
  });
  return 0;
}

}  // namespace vexa::engine
