/*
 * Runs the records of a message one after another against the chip and gathers their answers in a
 * second message. Each run has its own Executor, holding the response under construction and the
 * first write failure, so nothing carries over between messages. execute_record picks the handler
 * by record type, and its return value decides whether the response is worth queuing. The stop
 * flag is looked at before every record and once more before the response goes onto the ring.
 */
#include "Tessell2/runtime/executor.h"

#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"
#include "platform/clock.h"
#include "registers.h"

namespace vexa::engine {
namespace {

constexpr size_t chunk_size = 500;  // bytes in one register packet
constexpr uint32_t scan_stop_time_ms = 15;

// One message's run.
struct Executor {
  ChipLink& link;
  EngineMessage response;
  // Set once a record has succeeded and left an answer; while it is false the response is not
  // queued.
  bool answered = false;
  int write_error = 0;
};

// A duration of zero still sleeps for one millisecond.
void sleep_ms(uint32_t duration_ms) { platform::sleep_ms(std::max(duration_ms, 1u)); }

bool read_registers(ChipLink& link, uint16_t address, std::span<uint16_t> words) {
  const int result = read_chip_registers(link, address, words);
  if (result >= 0) return true;
  // Zeros replace whatever a failed read left in the buffer, so the answer built around it holds
  // defined values.
  std::fill(words.begin(), words.end(), uint16_t{0});
  if (!link.stopping) log_error("failed to read from chip address[0x%4X]: (%d)", address, result);
  return false;
}

bool write_registers(Executor& executor, uint16_t address, Bytes data) {
  const int result = write_chip_registers(address, data);
  if (result >= 0) return true;
  log_error("failed to write chip address[0x%4X]: (%d)", address, result);
  // Later failures are logged as well but must not replace the first, which is the one the caller
  // gets.
  if (executor.write_error == 0) executor.write_error = result;
  return false;
}

// The control register is always written together with the word behind it.
void write_control(Executor& executor, uint16_t value) {
  const std::array<uint16_t, 2> words{value, 0};
  write_registers(executor, reg::control, wire_bytes(Words(words)));
}

void write_control_back(Executor& executor) {
  uint16_t value = 0;
  read_registers(executor.link, reg::control, {&value, 1});
  write_control(executor, value);
}

// False if the write is an ordinary one.
bool execute_control_write(Executor& executor, uint16_t address, Bytes data) {
  // Empty data has no first byte to test and longer data has to be split, so both take the
  // ordinary path.
  if (data.empty() || data.size() > chunk_size) return false;
  if (address == reg::run_control && data[0] == 0) {
    write_registers(executor, address, data);
    sleep_ms(scan_stop_time_ms);
    write_control_back(executor);
    return true;
  }
  // Whatever the length, just the first word is used, since write_control puts a zero into the
  // word behind it.
  if (address == reg::control) {
    // The record's zero padding completes a first word of one byte.
    const uint16_t value = data.size() == 1 ? data[0] : WireReader(data).u16();
    // Clearing takes two writes: the value the register holds now, then the clear value itself.
    if (value == reg_value::control_clear_all) write_control_back(executor);
    write_control(executor, value);
    return true;
  }
  return false;
}

void execute_write(Executor& executor, WireReader request) {
  const uint16_t address = request.u16();
  const Bytes data = request.bytes(request.u16());
  if (variant::guards_control_writes && execute_control_write(executor, address, data)) return;

  size_t start = 0;
  // Addresses count words while `start` counts bytes: 1200 bytes for 0x1000 go out as 500, 500 and
  // 200 bytes to 0x1000, 0x10FA and 0x11F4. The body runs once even for empty data, and a failed
  // chunk drops the rest of this record.
  do {
    const Bytes chunk = data.subspan(start, std::min(chunk_size, data.size() - start));
    if (!write_registers(executor, low16(address + start / 2), chunk)) return;
    start += chunk_size;
  } while (start < data.size());
}

uint16_t* add_response(Executor& executor, Request request, RecordType type, size_t length) {
  uint16_t* payload = message_add_record(executor.response, static_cast<uint16_t>(type), length);
  if (!payload) log_error("failed to allocate response for msg_id %d", static_cast<int>(request));
  return payload;
}

// After a failure the answer stays in the response, zero where nothing was read.
bool execute_read(Executor& executor, WireReader request) {
  const uint16_t address = request.u16();
  const uint16_t byte_count = request.u16();
  uint16_t* answer =
      add_response(executor, Request::register_read, RecordType::register_data, 4 + byte_count);
  if (!answer) return false;
  answer[0] = address;
  answer[1] = byte_count;

  // A chunk starts at every multiple of the chunk size below the byte count, even where all that is
  // left is one byte, which reads no word.
  const std::span<uint16_t> data(answer + 2, byte_count / 2);
  size_t start = 0;  // bytes
  do {
    const auto chunk = data.subspan(start / 2, std::min(chunk_size, byte_count - start) / 2);
    // The record then does not count as answered, so its partly zero answer travels only if
    // another record of the message succeeds.
    if (!read_registers(executor.link, low16(address + start / 2), chunk)) return false;
    start += chunk_size;
  } while (start < byte_count);
  return true;
}

// Relies on the marker being the two words that message_add_marker writes, which fill exactly the
// four bytes reserved here.
bool echo_marker(Executor& executor, Words marker) {
  uint16_t* echo = add_response(executor, Request::marker, RecordType::marker_echo, 4);
  if (echo) std::copy(marker.begin(), marker.end(), echo);
  return echo != nullptr;
}

// Types that are assigned, and ask nothing of this engine.
bool is_idle_request(uint16_t type) {
  constexpr std::array<uint16_t, 6> types{0, 7, 9, 11, 12, 14};
  return std::find(types.begin(), types.end(), type) != types.end();
}

// True if the request succeeded and has an answer in the response.
bool execute_record(Executor& executor, const EngineRecord& record) {
  WireReader request(wire_bytes(record.payload));
  switch (static_cast<Request>(record.type)) {
    case Request::marker: return echo_marker(executor, record.payload);
    case Request::register_read: return execute_read(executor, request);
    case Request::acknowledge:
      return add_response(executor, Request::acknowledge, RecordType::acknowledge, 1) != nullptr;
    case Request::register_write: execute_write(executor, request); break;
    case Request::bridge_reset: send_bridge_reset(); break;
    // The payload is in microseconds and the division rounds down: 2500 becomes 2 ms, and 400
    // becomes 0, which sleep_ms raises to 1.
    case Request::delay: sleep_ms(request.u32() / 1000); break;
    case Request::interrupt_mode_setup:
      // The list names its own useful length in the low byte of one of its words; that count must
      // not exceed the words in the payload.
      start_interrupt_mode(executor.link,
                           record.payload.first(low8(record.payload[interrupt_mode_count_word])));
      break;
    default:
      if (!is_idle_request(record.type)) log_error("unexpected message %d", record.type);
  }
  // Requests that leave the switch by `break` have nothing to send back, whether or not they
  // worked.
  return false;
}

}  // namespace

Execution execute_message(ChipLink& link, const EngineMessage& message) {
  Executor executor{link};
  // Must come before the first record: the words of a new EngineMessage are uninitialized, and
  // appending reads the used length from them.
  clear_message(executor.response);
  for_each_record(message, [&](const EngineRecord& record) {
    if (!link.stopping && execute_record(executor, record)) executor.answered = true;
  });

  int result = 0;
  if (executor.answered && !link.stopping) {
    const bool queued = queue_response(link.ring, executor.response) == 0;
    // The length covers all headers: a response with a single marker echo gives 8 + 8 + 4 = 20.
    result = queued ? static_cast<int>(executor.response.used()) : -1;
  }
  return {result, executor.write_error};
}

}  // namespace vexa::engine
