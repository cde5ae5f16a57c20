/*
 * Turns each output report into a Reaction: a reply, a message for the chip, a power change, a
 * reset or nothing. take() chooses by the command byte, and its handlers keep what spans several
 * reports: the chip message being gathered, the boot loader mode and the range being flashed. With
 * answers_in_features set, the version and the acknowledgement of chip data wait as a feature
 * reply, which give_feature() hands out in parts.
 */
#include "standins/board/firmware.h"

#include <algorithm>

#include "common/fixed_point.h"

namespace vexa::standin {
namespace {

constexpr uint8_t output_report_id = 2;
constexpr size_t flash_size = 0x10000;
constexpr uint8_t erased = 0xFF;
// Small, so that even the version comes in parts.
constexpr size_t feature_part_size = 4;

enum Code : uint8_t {
  chip_power = 0x83,
  version = 0x89,
  first_chip_data = 0xC1,
  next_chip_data = 0xC2,
  acknowledge = 0xC4,
  version_reply = 0xDD,
  flash_data = 0xE0,
  flash_header = 0xE2,
  chip_reset = 0xE9,
  enter_boot_loader = 0xF0,
  exit_boot_loader = 0xF2,
  checksum = 0xFB,
  checksum_reply = 0xFE,
};

// The word goes out low byte first, unlike the words in the commands, which are read big-endian:
// 0x1234 becomes 0x34, 0x12.
Reaction reply(uint8_t code, uint16_t first_word, uint8_t fifth = 0, uint8_t sixth = 0) {
  return {
      .reply = {{input_report_id, 7, code, low8(first_word), low8(first_word >> 8), fifth, sixth}}};
}

// The boot loader answers each command with the next code.
Reaction status_reply(uint8_t command, bool success) { return reply(command + 1, success ? 0 : 1); }

}  // namespace

uint16_t flash_checksum(Bytes bytes) {
  uint16_t crc = 0xFFFF;
  for (const uint8_t byte : bytes) {
    crc ^= low16(byte << 8);
    for (int bit = 0; bit < 8; ++bit) crc = low16(crc << 1 ^ (crc & 0x8000 ? 0x1021 : 0));
  }
  return crc;
}

Firmware::Firmware(bool answers_in_features, uint8_t version_major, uint8_t version_minor)
    : answers_in_features_(answers_in_features),
      version_major_(version_major),
      version_minor_(version_minor),
      flash_(flash_size, erased) {}

Reaction Firmware::take(Bytes report) {
  WireReader head(report);
  if (head.u8() != output_report_id) return {};
  // Only the bytes that the report counts as meaningful are believed.
  WireReader parameters(report.first(std::min<size_t>(head.u8(), report.size())));
  // The count includes the ID, itself and the code, so a count of 5 leaves two bytes of
  // parameters.
  const uint8_t code = parameters.seek(2).u8();
  switch (code) {
    case chip_power: return {.power = parameters.u8() != 0};
    case chip_reset: return {.reset = true};
    case version: return tell_version();
    case first_chip_data:
    case next_chip_data: return take_chip_data(code == first_chip_data, parameters);
    case enter_boot_loader:
    case exit_boot_loader:
      in_boot_loader_ = code == enter_boot_loader;
      return status_reply(code, true);
    case flash_header: return status_reply(code, begin_flashing(parameters));
    case flash_data: return status_reply(code, continue_flashing(parameters));
    case checksum: {
      // Read in a statement of its own, since C++ leaves open in which order the arguments of a
      // call are evaluated. A range outside the flash is empty and so yields 0xFFFF.
      const size_t address = parameters.u16_big_endian();
      return reply(checksum_reply, flash_checksum(flash(address, parameters.u16_big_endian())));
    }
    default: return {};
  }
}

Reaction Firmware::take_chip_data(bool first, WireReader parameters) {
  const size_t total = parameters.u16_big_endian();
  const Bytes chunk = parameters.bytes(parameters.skip(1).u8());
  if (first) message_.clear();
  message_.insert(message_.end(), chunk.begin(), chunk.end());
  // Each chunk carries the total. Of 100 bytes sent as 60 and 40, the first chunk returns nothing
  // and the second the whole message.
  if (message_.size() != total) return {};
  if (answers_in_features_) offer_feature(acknowledge, {0});
  return {.message = message_};
}

Reaction Firmware::tell_version() {
  if (!answers_in_features_) return reply(version_reply, 0, version_minor_, version_major_);
  offer_feature(version, {0, 0, 0, 0, version_major_, version_minor_});
  return {};
}

bool Firmware::begin_flashing(WireReader parameters) {
  flash_next_ = parameters.u16_big_endian();
  flash_end_ = flash_next_ + parameters.u16_big_endian();
  // A range may end exactly where the flash does: 0xFF00 plus 0x100 passes, plus 0x101 does not.
  return in_boot_loader_ && flash_end_ <= flash_.size();
}

bool Firmware::continue_flashing(WireReader parameters) {
  const Bytes chunk = parameters.bytes(parameters.u8());
  // Chunks carry no address, so each continues where the last one ended. A chunk refused here
  // leaves flash_next_ alone.
  if (!in_boot_loader_ || !parameters.ok() || flash_next_ + chunk.size() > flash_end_) return false;
  const bool written = WireWriter(flash_).seek(flash_next_).bytes(chunk).ok();
  flash_next_ += chunk.size();
  return written;
}

Bytes Firmware::flash(size_t address, size_t length) const {
  return WireReader(flash_).seek(address).bytes(length);
}

void Firmware::offer_feature(uint8_t key, std::initializer_list<uint8_t> payload) {
  feature_key_ = key;
  feature_ = payload;
  feature_given_ = 0;
}

void Firmware::give_feature(MutableBytes report) {
  WireWriter writer(report);
  writer.u8(feature_report_id).u8(0).u8(feature_key_);
  if (feature_key_ == 0) return;

  const Bytes rest = Bytes(feature_).subspan(feature_given_);
  const Bytes part = rest.first(std::min(feature_part_size, rest.size()));
  // The version's six bytes go out as total 6 with a part of 4, then total 6 with a part of 2.
  // After that the key is 0, and the next report ends after the key.
  writer.u16_big_endian(low16(feature_.size())).u8(low8(part.size())).bytes(part);
  feature_given_ += part.size();
  if (feature_given_ == feature_.size()) feature_key_ = 0;
}

}  // namespace vexa::standin
