// Where a configuration meets the chip: everything that the layout promises is checked here.
#include <cerrno>

#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/drive_codes.h"
#include "Tessell2/chip/normalisation.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

// Stands in chip_id only while identify_chip() reads the ring. It has to differ from 0, which
// records that a reply did come but carried an id missing from variant::chip_ids.
constexpr uint16_t identification_pending = 0xFFFF;
constexpr uint16_t no_index = 255;
// Two edges and an interior. With that, the span of the coordinates cannot be 0 either.
constexpr int min_cols = 3;

// Runs for each record taken off the ring. A record that yields no register data for chip_id
// leaves the field alone, so the pending mark survives unrelated traffic. If several replies
// match, the last one decides.
void check_chip_id_reply(ChipDriver& chip, const EngineRecord& record) {
  const auto reply = as_register_data(record, reg::chip_id, 1);
  if (!reply) return;
  const uint16_t id = reply->front();
  if constexpr (variant::logs_chip_id) log_debug("Chip AFEID: %#x", id);
  const auto& known = variant::chip_ids;
  chip.chip_id = std::find(known.begin(), known.end(), id) != known.end() ? id : uint16_t{0};
}

// Whatever else waits on the ring is dropped.
int identify_chip(ChipDriver& chip) {
  EngineMessage& message = begin_message(chip);
  msg_reset_chip(message);
  msg_read_regs(message, reg::chip_id, 1);
  if (send_message(chip) < 0) return -1;

  // Set only once the message has gone out, so a failed send keeps the earlier chip_id, and before
  // the dispatch, whose callback overwrites it.
  chip.chip_id = identification_pending;
  EngineMessage buffer;
  dispatch_queued_messages(chip.link.ring, buffer,
                           [&](const EngineRecord& record) { check_chip_id_reply(chip, record); });
  // Still pending means that no reply was read, and this is logged here. An unlisted id has
  // already become 0 and fails below without this message.
  if (chip.chip_id == identification_pending) {
    log_error("failed to receive (%d)(%x)", -1, errno);
    chip.chip_id = 0;
  }
  return chip.chip_id != 0 ? 0 : -1;
}

// Returns the lowest index whose frequency satisfies `wanted`, so the first of two equal
// frequencies wins. A count of 0 gives nullopt. The loop trusts config_count, which is why
// configure_chip() checks it against max_frequency_configs beforehand.
template <typename Wanted>
std::optional<uint16_t> find_freq_config(const ChipConfiguration& config, Wanted wanted) {
  for (uint16_t index = 0; index < config.config_count; ++index) {
    if (wanted(config.freq_config[index].frequency)) return index;
  }
  return std::nullopt;
}

// Looks for DefaultScanFrequency first and, in variants that allow it, then settles for the first
// configuration with a nonzero frequency. That fallback counts as success, so the chosen frequency
// can differ from the setting. The index and the pointer are written in either case.
bool select_scan_config(ChipDriver& chip) {
  const ChipConfiguration& config = chip.settings.chip;
  const uint16_t wanted = chip.settings.touch_config.DefaultScanFrequency;
  auto index = find_freq_config(config, [&](uint16_t frequency) { return frequency == wanted; });
  if (!index) {
    log_error("%s", variant::no_default_frequency_text);
    if constexpr (variant::falls_back_to_any_frequency) {
      index = find_freq_config(config, [](uint16_t frequency) { return frequency != 0; });
      if (!index) log_error("couldn't find valid scan freq.");
    }
  }
  chip.current_freq_config_index =
      index.value_or(variant::marks_missing_scan_config ? no_index : 0);
  // On failure the pointer goes to entry 0, so it can still be dereferenced, while the index may
  // read 255 in variants that mark the miss.
  chip.current_freq_config = &config.freq_config[index.value_or(0)];
  return index.has_value();
}

// Has to follow select_scan_config(), because a test frequency that is not found takes over the
// scan index chosen there. This is logged but is no error.
void select_test_config(ChipDriver& chip) {
  const uint16_t wanted = chip.settings.touch_config.man_test_frequency;
  const auto index =
      find_freq_config(chip.settings.chip, [&](uint16_t frequency) { return frequency == wanted; });
  if (!index) log_debug("cannot find default man test freq.! assuming default");
  chip.man_test_freq_config_index = index.value_or(chip.current_freq_config_index);
}

// Each pair in exclusive_channels names a drive and a sense entry that must not both be in use;
// one of them alone is fine. The bounds matter because build_channel_index_maps() uses the map
// entries as indices.
bool check_channel_map(const ChipConfiguration& config) {
  if (!chip_config_in_bounds(config)) return false;
  for (const auto& [drive, sense] : variant::exclusive_channels) {
    if (config.row_array[drive] != unused_channel && config.col_array[sense] != unused_channel) {
      log_debug("MUX BAD");
      return false;
    }
  }
  return true;
}

bool check_range(const char* setting, int value, int low, int high) {
  if (value >= low && value <= high) return true;
  log_error("Invalid %s (%d): must be %d to %d!", setting, value, low, high);
  return false;
}

bool check_panel_size(const ChipConfiguration& config) {
  if (!check_range("row", config.row, min_code_length, max_rows) ||
      !check_range("col", config.col, min_cols, max_cols)) {
    return false;
  }
  // This is the length of the main part and so of its drive code. code_bit() subtracts
  // min_code_length from it to find the code word, so a length outside the range would index past
  // the table. For example, 30 rows with a split_count of 21 leave 9, which is refused although 30
  // rows alone would meet the minimum.
  const int m = config.row - config.split_count;
  if (check_range("row - split_count", m, min_code_length, max_code_length)) return true;
  log_error("minimum TX >= %d, maximum TX <= 40", min_code_length);
  return false;
}

bool check_divisor(const char* setting, int value, const FrequencyConfiguration& config) {
  if (value == 0) log_error("Invalid %s (0) for frequency %d!", setting, config.frequency);
  return value != 0;
}

// The region gains come only from the scan configuration. Any configuration in use may become
// current later, and is checked by freq_configs_usable().
bool check_divisors(const ChipDriver& chip) {
  // Needs the pointer that select_scan_config() set. A zero region gain ends the check at once, so
  // the cycle counts are then not looked at and only one error is logged.
  const FrequencyConfiguration& scan = *chip.current_freq_config;
  return check_divisor("nine_region_gain[0]", scan.nine_region_gain[0], scan) &&
         freq_configs_usable(chip.settings.chip);
}

// Every bring-up programs the scan frequency. One that the chip cannot take would fail each of
// them, or leave the chip on whatever words it held.
bool check_scan_config_frequency(const ChipDriver& chip) {
  return can_scan_at(chip.current_freq_config->frequency,
                     chip.settings.touch_config.F2F1_Percentage);
}

// Called after all the checks in configure_chip(), so a refused configuration leaves these layout
// fields as they were. The region gains come last, since they are built into the same layout that
// has just received its size.
void fill_layout(ChipDriver& chip) {
  const ChipConfiguration& config = chip.settings.chip;
  chip.layout.rows = config.row;
  chip.layout.cols = config.col;
  chip.layout.split_count = config.split_count;
  chip.layout.split_route_enabled = config.split_route != 0;
  build_region_gains(chip.layout, *chip.current_freq_config);
}

// Does not check `index`; the caller keeps it within freq_config.
bool has_cycle_count(const ChipConfiguration& config, int index) {
  const FrequencyConfiguration& candidate = config.freq_config[index];
  if (cycle_count(candidate) != 0) return true;
  log_error("Invalid %s_freq_config[%d].mutual_cycle (0) for frequency %d!", variant::driver_name,
            index, candidate.frequency);
  return false;
}

int refuse(const char* reason) {
  log_error("%s", reason);
  return -1;
}

}  // namespace

// An empty configuration too: a frequency scan, a hop or a gain scan may still move to it.
bool freq_configs_usable(const ChipConfiguration& config) {
  for (int index = 0; index < config.config_count; ++index) {
    if (!has_cycle_count(config, index)) return false;
  }
  return true;
}

// Every bring-up writes the cycle count of the configuration in use, and its frequency too.
bool freq_config_usable(const ChipConfiguration& config, int index, uint16_t f2f1_percentage) {
  if (!has_cycle_count(config, index)) return false;
  // Variants with this flag accept any frequency here, so the cycle count alone decides.
  if constexpr (variant::keeps_dco_words_for_bad_frequency) return true;
  return can_scan_at(config.freq_config[index].frequency, f2f1_percentage);
}

// Derived from the pointer and not from current_freq_config_index, because the two can differ:
// change_freq_config() reads the index as the target while the pointer still names the old
// configuration. The pointer must point into freq_config.
int freq_config_in_use(const ChipDriver& chip) {
  return static_cast<int>(chip.current_freq_config - chip.settings.chip.freq_config.data());
}

// The order matters: the count is checked before the searches that loop up to it, and the scan
// configuration is selected before the checks that dereference it. A late refusal still leaves
// chip_id and the selected configurations changed.
int configure_chip(ChipDriver& chip) {
  const ChipConfiguration& config = chip.settings.chip;
  if (identify_chip(chip) < 0) return refuse("Un-recognized chip!");
  if (config.config_count > max_frequency_configs) return refuse("Invalid frequency config count!");
  if (!select_scan_config(chip)) return -1;
  if (variant::has_test_frequency) select_test_config(chip);
  if (!check_channel_map(config)) return refuse("Invalid Channel Mapping!");
  if (!check_panel_size(config) || !check_divisors(chip) || !check_scan_config_frequency(chip)) {
    return -1;
  }

  fill_layout(chip);
  chip.gain_scan_request = -1;
  // With a fallback from a DefaultScanFrequency of 3000 to a configuration at 2800, variants that
  // adopt it return 2800, and the others return 3000.
  return variant::adopts_fallback_frequency ? get_current_frequency(chip)
                                            : chip.settings.touch_config.DefaultScanFrequency;
}

}  // namespace vexa::engine
