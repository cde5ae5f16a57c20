// What the board makes of each output report: its commands, its boot loader and its flash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/wire.h"

namespace vexa::standin {

inline constexpr uint8_t feature_report_id = 1;
inline constexpr uint8_t input_report_id = 3;

// CRC-16 with the polynomial 0x1021, from 0xFFFF.
uint16_t flash_checksum(Bytes bytes);

struct Reaction {
  std::optional<std::array<uint8_t, 7>> reply;  // the start of an input report
  std::optional<Bytes> message;                 // for the chip; valid until the next report
  std::optional<bool> power;
  bool reset = false;
};

class Firmware {
 public:
  Firmware(bool answers_in_features, uint8_t version_major, uint8_t version_minor);

  Reaction take(Bytes report);
  // The next part of the waiting feature reply, into a zeroed report.
  void give_feature(MutableBytes report);

  // Empty if the range leaves the flash.
  Bytes flash(size_t address, size_t length) const;

 private:
  Reaction take_chip_data(bool first, WireReader parameters);
  Reaction tell_version();
  bool begin_flashing(WireReader parameters);
  bool continue_flashing(WireReader parameters);
  void offer_feature(uint8_t key, std::initializer_list<uint8_t> payload);

  const bool answers_in_features_;
  const uint8_t version_major_;
  const uint8_t version_minor_;

  std::vector<uint8_t> message_;

  uint8_t feature_key_ = 0;  // 0: none is waiting
  std::vector<uint8_t> feature_;
  size_t feature_given_ = 0;

  bool in_boot_loader_ = false;
  std::vector<uint8_t> flash_;
  size_t flash_next_ = 0;
  size_t flash_end_ = 0;
};

}  // namespace vexa::standin
