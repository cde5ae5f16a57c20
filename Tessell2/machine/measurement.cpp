#include "Tessell2/machine/measurement.h"

#include <utility>

#include "Tessell2/chip/builders.h"
#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr int report_buffer_size = 8192;
// What each kind of report needs of it besides its data, in bytes.
constexpr int report_overhead = 10;
constexpr int indexed_report_overhead = 14;

// The second half of a bring-up. The calibrations still hold.
int restore_scan_setup(ChipDriver& chip) {
  chip.current_freq_config = &chip.settings.chip.freq_config[chip.current_freq_config_index];
  forget_test_setups(chip);
  msg_stop_scan(begin_message(chip));
  if (send_message(chip) < 0 || write_chip_configuration(chip) < 0) return -1;
  return finish_init(chip, false);
}

}  // namespace

void drop_running_test(Engine& engine) {
  if (is_test_state(engine.machine.state) && engine.tests.cli_test != PendingTest::none) {
    clear_pending_test(engine.machine.requests);
  }
}

int undo_unfinished_setup(Engine& engine) {
  const auto unfinished = std::exchange(engine.machine.unfinished_setup, std::nullopt);
  if (!unfinished) return 0;
  if (end_board_test(engine.chip, *unfinished) < 0) return -1;
  return restore_scan_setup(engine.chip);
}

int end_board_test(const ChipDriver& chip, EngineState test) {
  switch (test) {
    case EngineState::drive_test: return send_drive_test_packet(chip.link, 0);
    case EngineState::sense_test:
      return send_sense_test_packet(chip.link, 0, chip.sense_even, chip.sense_odd);
    default: return 0;
  }
}

bool confirms_setup(MessageRing& ring, const EngineRecord& record, Marker marker) {
  return is_marker_echo(record, marker) && !holds_marker_echo(ring, marker);
}

void clear_pending_test(Requests& requests) {
  requests.cli_test_frames = 0;
  requests.cli_test_parameter = 0;
  requests.pending_test = PendingTest::none;
}

int send_report(uint16_t id, Bytes data) {
  const int needed = static_cast<int>(data.size()) + report_overhead;
  if (needed > report_buffer_size) {
    log_error("buffer size (%d) too less, cant send report(%d)!", report_buffer_size, needed);
    return -1;
  }
  const uint16_t count = low16(data.size() / 2);
  send_report_to_host({id, count}, data.first(2 * count));
  return 0;
}

int send_indexed_report(uint16_t id, uint16_t index, std::span<const int32_t> values) {
  const int needed = static_cast<int>(values.size_bytes()) + indexed_report_overhead;
  if (needed > report_buffer_size) {
    log_error("buffer size(%d) too less, cant send report(%d)!", report_buffer_size, needed);
    return -1;
  }
  std::array<uint16_t, report_buffer_size / sizeof(int32_t)> words;
  std::transform(values.begin(), values.end(), words.begin(), low16);
  const uint16_t count = low16(values.size());
  send_report_to_host({id, low16(count + 3), 1, index, count},
                      wire_bytes(Words(words).first(count)));
  return 0;
}

}  // namespace vexa::engine
