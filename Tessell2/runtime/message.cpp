/*
 * Builds, walks and interprets messages. Writers start with clear_message and append through
 * message_add_record, which does the bounds check, the padding and the update of the used length;
 * the request builders merely fill in the payload it returns. Readers step through with
 * next_record and pass each record to an `as_` function, which checks the type and strips the
 * leading words. What those return are views into the message, valid until it is overwritten.
 */
#include "Tessell2/runtime/message.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint32_t message_magic = 0xBEADDEAD;
constexpr size_t record_header_size = 8;

// Low word first: 0x12345600 is stored as 0x5600, 0x1234.
void store32(uint16_t* words, uint32_t value) {
  words[0] = low16(value);
  words[1] = low16(value >> 16);
}

void set_used(EngineMessage& message, size_t used) {
  store32(&message.words[2], static_cast<uint32_t>(used));
}

uint16_t* add_request(EngineMessage& message, Request request, size_t length) {
  return message_add_record(message, static_cast<uint16_t>(request), length);
}

// Reads and writes begin alike.
uint16_t* add_register_request(EngineMessage& message, Request request, uint16_t address,
                               size_t byte_count, size_t data_length) {
  // The 4 bytes hold the address and the byte count. A read names a count but carries no data; for
  // a write the two lengths are equal.
  uint16_t* payload = add_request(message, request, 4 + data_length);
  if (!payload) return nullptr;
  payload[0] = address;
  payload[1] = static_cast<uint16_t>(byte_count);
  return payload + 2;
}

}  // namespace

// Leaves the old payload words in place, as message_add_record zeroes the space it hands out.
void clear_message(EngineMessage& message) {
  store32(&message.words[0], message_magic);
  set_used(message, EngineMessage::header_size);
  message.failed = false;
}

void copy_message(EngineMessage& target, const EngineMessage& source) {
  std::copy_n(source.words.begin(), source.used() / 2, target.words.begin());
  target.failed = source.failed;
}

uint16_t* message_add_record(EngineMessage& message, uint16_t type, size_t length) {
  const size_t start = message.used();
  // Testing the length by itself first keeps the sum behind it from wrapping around for a huge
  // value.
  if (length > EngineMessage::capacity ||
      start + record_header_size + padded(length) > EngineMessage::capacity) {
    // Stays set until the message is cleared or copied over. The records already there remain
    // intact, and a smaller one may still fit later, so a null result does not end the message.
    message.failed = true;
    return nullptr;
  }
  // In a freshly cleared message a 5-byte record has its header at byte 8 and its payload at byte
  // 16; padded to 8 bytes, it moves the used length to 24.
  uint16_t* header = message.words.data() + start / 2;
  uint16_t* payload = header + record_header_size / 2;
  store32(header, type);
  store32(header + 2, static_cast<uint32_t>(length));
  std::fill_n(payload, padded(length) / 2, uint16_t{0});
  set_used(message, start + record_header_size + padded(length));
  return payload;
}

void message_add_request(EngineMessage& message, Request request) {
  add_request(message, request, 0);
}

void message_add_marker(EngineMessage& message, Marker marker) {
  if (uint16_t* payload = add_request(message, Request::marker, 4)) {
    store32(payload, static_cast<uint32_t>(marker));
  }
}

void message_add_read(EngineMessage& message, uint16_t address, uint16_t byte_count) {
  add_register_request(message, Request::register_read, address, byte_count, 0);
}

void message_add_write(EngineMessage& message, uint16_t address, Bytes data) {
  uint16_t* target =
      add_register_request(message, Request::register_write, address, data.size(), data.size());
  // Copied as bytes because the length may be odd; the padding behind it is already zero.
  if (target) std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(target));
}

void message_add_delay(EngineMessage& message, uint32_t microseconds) {
  if (uint16_t* payload = add_request(message, Request::delay, 4)) store32(payload, microseconds);
}

// All 37 words are sent, 74 bytes padded to 76; the executor cuts the list to its count when it
// runs the request.
void message_add_interrupt_mode(EngineMessage& message, const InterruptModeWordList& words) {
  if (uint16_t* payload = add_request(message, Request::interrupt_mode_setup, sizeof words)) {
    std::copy(words.begin(), words.end(), payload);
  }
}

std::optional<EngineRecord> next_record(const EngineMessage& message, size_t& position) {
  if (position >= message.used()) return std::nullopt;
  const Words record = Words(message.words).subspan(position / 2);
  // The low word is enough, as no record can be longer than the message's 8192 bytes. The same
  // goes for the type, which is written from 16 bits.
  const size_t length = record[2];
  position += record_header_size + padded(length);
  return EngineRecord{record[0], length,
                      record.subspan(record_header_size / 2, padded(length) / 2)};
}

bool is_marker_echo(const EngineRecord& record, Marker marker) {
  return record.is(RecordType::marker_echo) &&
         WireReader(wire_bytes(record.payload)).u32() == static_cast<uint32_t>(marker);
}

// {address, byte count, data}
std::optional<Words> as_register_data(const EngineRecord& record, uint16_t address,
                                      size_t word_count) {
  // The type is checked first, since the payload words mean address and byte count in this type
  // alone. Three expected words need a byte count of 6.
  if (!record.is(RecordType::register_data) || record.payload[0] != address ||
      record.payload[1] != 2 * word_count) {
    return std::nullopt;
  }
  return record.payload.subspan(2, word_count);
}

// {tag, byte count, status, data}
std::optional<QueuedFrame> as_frame(const EngineRecord& record, size_t min_samples) {
  if (!record.is(RecordType::queued_frame)) return std::nullopt;
  // The count is in bytes, so 200 gives 100 samples, starting behind the three leading words.
  const Words data = record.payload.subspan(3, record.payload[1] / 2);
  if (data.size() < min_samples) return std::nullopt;
  return QueuedFrame{record.payload[0],
                     record.payload[2],
                     {reinterpret_cast<const int16_t*>(data.data()), data.size()}};
}

// {bytes that follow, id, word count, words}
std::optional<HostCommand> as_host_command(const EngineRecord& record) {
  if (!record.is(RecordType::host_command)) return std::nullopt;
  // The leading byte count is skipped; the number of words comes from the third word.
  return HostCommand{record.payload[1], record.payload.subspan(3, record.payload[2])};
}

}  // namespace vexa::engine
