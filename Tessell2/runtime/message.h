// An EngineMessage is a run of records. On its way to the chip it is a short program of requests;
// on the message ring it carries answers, frames and host commands to the receive thread.
#pragma once

#include <optional>

#include "Tessell2/sizes.h"
#include "common/wire.h"

namespace vexa::engine {

enum class Request : uint16_t {
  marker = 1,
  register_read = 2,
  register_write = 3,
  bridge_reset = 4,
  acknowledge = 5,
  delay = 6,
  interrupt_mode_setup = 8,
  resume_acknowledge = 13,
};

enum class RecordType : uint16_t {
  marker_echo = 0,
  register_data = 1,
  acknowledge = 2,
  queued_frame = 3,
  resume = 4,
  normal_sensitivity = 0x100,
  high_sensitivity = 0x101,
  host_command = 0x200,
};

// A marker request comes back as an echo once everything before it has been carried out.
enum class Marker : uint32_t {
  configured = 0x12345600,  // also: idle entered
  frequency_changed = 0x12345677,
  frequency_scan = 0x12345666,
  drive_test = 0x12345655,
  sense_test = 0x12345665,
  pixel_test = 0x12345675,
  sensor_tuning = 0x87654321,
  chip_stopped = 0xDEADDEAD,
};

// Every field is a whole number of little-endian words, so the message is kept as words:
// {u32 magic, u32 used bytes}, then for each record {u32 type, u32 payload bytes} and its payload,
// padded to four bytes.
struct EngineMessage {
  static constexpr size_t capacity = 8192;
  static constexpr size_t header_size = 8;

  std::array<uint16_t, capacity / 2> words;
  // Something could not be appended. A program goes on building and checks this once.
  bool failed = false;

  size_t used() const { return words[2]; }
};

void clear_message(EngineMessage& message);
// Copies only the bytes in use.
void copy_message(EngineMessage& target, const EngineMessage& source);

// Appends a record and returns its zeroed payload, or null if it does not fit.
uint16_t* message_add_record(EngineMessage& message, uint16_t type, size_t length);

void message_add_request(EngineMessage& message, Request request);  // one without a payload
void message_add_marker(EngineMessage& message, Marker marker);
void message_add_read(EngineMessage& message, uint16_t address, uint16_t byte_count);
void message_add_write(EngineMessage& message, uint16_t address, Bytes data);
void message_add_delay(EngineMessage& message, uint32_t microseconds);

// The InterruptModeWordList, of which the first sixteen words tell the board how to fetch frames.
using InterruptModeWordList = std::array<uint16_t, 37>;
inline constexpr size_t interrupt_mode_count_word = 20;  // its low byte: how many words to send
void message_add_interrupt_mode(EngineMessage& message, const InterruptModeWordList& words);

// A view of one record of a message.
struct EngineRecord {
  uint16_t type = 0;
  size_t length = 0;  // bytes
  Words payload;      // with its padding

  bool is(RecordType expected) const { return type == static_cast<uint16_t>(expected); }
};

// The record at byte `position`, which moves on to the next; none at the end of the message.
std::optional<EngineRecord> next_record(const EngineMessage& message, size_t& position);

template <typename Visit>
void for_each_record(const EngineMessage& message, Visit visit) {
  size_t position = EngineMessage::header_size;
  while (const auto record = next_record(message, position)) visit(*record);
}

struct QueuedFrame {
  static constexpr uint16_t chip_was_reset = 0x8000;
  static constexpr uint16_t hsync_seen = 0x2000;

  uint16_t tag = 0;
  uint16_t status = 0;  // FrameStatus
  Samples samples;
};

struct HostCommand {
  uint16_t id = 0;
  Words words;
};

// What a ring record holds, if it is the one that the caller awaits. A frame with fewer samples
// than the caller will read is not.
bool is_marker_echo(const EngineRecord& record, Marker marker);
std::optional<Words> as_register_data(const EngineRecord& record, uint16_t address,
                                      size_t word_count);
std::optional<QueuedFrame> as_frame(const EngineRecord& record, size_t min_samples = 0);
std::optional<HostCommand> as_host_command(const EngineRecord& record);

}  // namespace vexa::engine
