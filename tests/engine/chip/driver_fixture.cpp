/*
 * Sets up a driver whose chip answers at once, and turns the messages it builds into short text
 * that a test can compare. The callbacks are plain functions without an object, so what they
 * receive goes into static members, which the constructor clears for each test. A register read is
 * answered from inside the send callback, before the send returns.
 */
#include "tests/engine/chip/driver_fixture.h"

#include <numeric>

#include "common/format.h"

namespace vexa::engine {
namespace {

std::string describe_write(uint16_t address, Words words) {
  // More than seven words are shown by their number alone, so a test of the text sees a table's
  // length and whether it is all zeros, but not its contents.
  if (words.size() > 7) {
    const bool zeros = std::all_of(words.begin(), words.end(), std::logical_not());
    return format_text("%X[%d]%s", address, static_cast<int>(words.size()), zeros ? "=0" : "");
  }
  std::string text = format_text("%X", address);
  for (size_t i = 0; i < words.size(); ++i) text += format_text("%c%X", i ? ',' : '=', words[i]);
  return text;
}

std::string describe(const EngineRecord& record) {
  const Words payload = record.payload;
  switch (static_cast<Request>(record.type)) {
    case Request::register_write:
      // payload[1] counts bytes, so half of it is the number of data words, which start at
      // payload[2].
      return describe_write(payload[0], payload.subspan(2, payload[1] / 2));
    case Request::register_read: return format_text("%X?%d", payload[0], payload[1]);
    case Request::delay: return format_text("D%d", payload[0]);
    // The low word comes first: 5600, 1234 reads M12345600.
    case Request::marker: return format_text("M%04X%04X", payload[1], payload[0]);
    case Request::interrupt_mode_setup: return format_text("I%X,%X", payload[4], payload[14]);
    default: return format_text("T%d", record.type);
  }
}

void wire_lines(std::span<uint8_t> channel_map, int count) {
  std::fill(channel_map.begin(), channel_map.end(), unused_channel);
  std::iota(channel_map.begin(), channel_map.begin() + count, uint8_t{0});
}

}  // namespace

// Configuration i has the frequency 3000 - 1000 i, gain 3 + i, offset 5 and 16 x 2^i cycles. The
// first is for scanning and the second for the tests.
Driver::Driver() {
  chip_answer = variant::chip_ids.back();
  lines.clear();
  reports.clear();
  // Installed before a test can send anything, since a read needs send_callback for its answer.
  store_callbacks({send_callback, report_callback, log_callback});

  wire_panel(10, 4);
  panel.config_count = 3;
  for (int i = 0; i < panel.config_count; ++i) {
    FrequencyConfiguration& config = panel.freq_config[i];
    config.frequency = 3000 - 1000 * i;
    config.gain.fill(3 + i);
    config.offset.fill(5);
    config.tx_phase_delays = {1, 2, 3, -4};
    config.cor_phase_delays = {5, 6, 7, 0x88};
    config.cor_phase_b_delays = {0x11, 0x12, 0x13, 0x94};
    config.mutual_offset_split_phase_delay = 9;
    config.mutual_gsel = 2;
    config.mutual_cycle = 16 << i;
    config.signal_peaks.fill(500);
    config.actual_peak = 1000;
    config.nine_region_gain.fill(256);
  }
  // Has to equal the frequency of one of the configurations, or configure_chip fails.
  touch.DefaultScanFrequency = 3000;
  touch.man_test_frequency = 2000;
  chip.dco_nmin = 12000;
  chip.dco_nmax = 26000;
}

// Takes the callbacks out again, so that none stays installed between tests.
Driver::~Driver() { store_callbacks({}); }

void Driver::wire_panel(int rows, int cols) {
  panel.row = rows;
  panel.col = cols;
  wire_lines(panel.row_array, rows);
  wire_lines(panel.col_array, cols);
}

std::string Driver::program() const {
  std::string text;
  for_each_record(chip.work_message, [&](const EngineRecord& record) {
    text += (text.empty() ? "" : " ") + describe(record);
  });
  return text;
}

// The pattern needs two integer conversions, the address first. Each entry ends in a space, so the
// result can stand right before the next part of a message.
std::string Driver::channels(const char* pattern, int value) {
  std::string text;
  for (int channel = 0; channel < max_cols; ++channel) {
    text += format_text(pattern, sense_channel_address(channel), value) + ' ';
  }
  return text;
}

int Driver::send_callback(const uint8_t* packet, int) {
  constexpr uint8_t register_read = 0xD1;
  // Only a packet that starts with the read code gets a reply, always the one word chip_answer. It
  // goes to the static link, the one that the latest driver was built on.
  if (packet[0] == register_read) deliver_register_reply(*link, wire_bytes(Words(&chip_answer, 1)));
  return 0;
}

int Driver::report_callback(int, const uint8_t* report, int length) {
  // Skips the first two bytes and keeps the rest as 16-bit words: a report of 10 bytes gives 4.
  reports.emplace_back(length / 2 - 1);
  WireReader(Bytes(report, length)).skip(2).array(std::span(reports.back()));
  return 0;
}

void Driver::log_callback(const char* line) {
  // Keeps what lies between the first ": " and the last "||".
  const std::string text = line;
  const size_t start = text.find(": ") + 2;
  lines.push_back(text.substr(start, text.rfind("||") - start));
}

}  // namespace vexa::engine
