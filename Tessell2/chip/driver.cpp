/*
 * Frames every chip operation around one shared work message: begin_message() empties it, the
 * operation appends to it, and send_message() executes it and reduces the outcome to 0 or -1.
 * Small helpers for channel maps and frequency configurations sit beside that.
 */
#include "Tessell2/chip/driver.h"

#include "Tessell2/runtime/executor.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

// A line that no channel serves keeps the index that it had.
void build_index_map(std::span<uint8_t> index_map, Bytes channel_map) {
  uint8_t used = 0;
  for (const uint8_t line : channel_map) {
    if (line != unused_channel) index_map[line] = used++;
  }
}

bool map_in_bounds(Bytes channel_map) {
  return std::all_of(channel_map.begin(), channel_map.end(), [&](uint8_t line) {
    return line == unused_channel || line < channel_map.size();
  });
}

}  // namespace

EngineMessage& begin_message(ChipDriver& chip) {
  ++chip.message_sequence;
  clear_message(chip.work_message);
  return chip.work_message;
}

int send_message(ChipDriver& chip, FailedWrites failed_writes) {
  // Nothing is sent if an append failed, so the chip never runs part of a program.
  if (chip.work_message.failed) {
    log_error("failed to add message (%d)", -1);
    return -1;
  }
  const Execution execution = execute_message(chip.link, chip.work_message);
  // Under FailedWrites::fail a write error takes precedence over the overall result; under pass it
  // is ignored here.
  const bool write_failed = failed_writes == FailedWrites::fail && execution.write_error < 0;
  const int result = write_failed ? execution.write_error : execution.result;
  if (result >= 0) return 0;
  log_error("failed to send message (%d)", result);
  return -1;
}

void build_channel_index_maps(FrameLayout& layout, const ChipConfiguration& config) {
  build_index_map(layout.row_index_map, config.row_array);
  build_index_map(layout.col_index_map, config.col_array);
}

uint16_t get_current_frequency(const ChipDriver& chip) {
  return chip.current_freq_config->frequency;
}

const FrequencyConfiguration& test_freq_config(const ChipDriver& chip) {
  return variant::has_test_frequency
             ? chip.settings.chip.freq_config[chip.man_test_freq_config_index]
             : *chip.current_freq_config;
}

uint8_t get_freq_config_count(const ChipConfiguration& config) { return config.config_count; }

void clear_chip_config(ChipConfiguration& config) { config = {}; }

bool chip_config_in_bounds(const ChipConfiguration& config) {
  return config.config_count <= max_frequency_configs && map_in_bounds(config.row_array) &&
         map_in_bounds(config.col_array);
}

}  // namespace vexa::engine
