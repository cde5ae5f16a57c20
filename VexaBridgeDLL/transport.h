// Output reports, their replies, and feature reports.
#pragma once

#include <array>

#include "VexaBridgeDLL/slot.h"
#include "common/wire.h"

namespace vexa::bridge {

// The start of an output report; the rest of the report carries no meaning. Byte 1 counts the
// meaningful bytes from byte 0 on, which limits their number.
class BridgeCommandReport {
 public:
  static constexpr size_t head_size = 3;  // report id, count, code
  static constexpr size_t max_size = UINT8_MAX;

  BridgeCommandReport(uint8_t code, Bytes parameters);
  BridgeCommandReport(uint8_t code, std::initializer_list<uint8_t> parameters)
      : BridgeCommandReport(code, Bytes(parameters.begin(), parameters.size())) {}

  BridgeCommandReport& append(Bytes data);
  // For the commands in which the board expects a count other than their size.
  BridgeCommandReport& counted_as(uint8_t count);

  Bytes bytes() const { return Bytes(bytes_).first(size_); }

 private:
  std::array<uint8_t, max_size> bytes_;
  size_t size_ = head_size;
};

// How much data goes into a report that needs `overhead` bytes for itself; at least 1.
size_t chunk_capacity(size_t report_length, size_t overhead);

// Returns VEXA_OK, VEXA_NO_DEVICE, VEXA_BAD_REPORT_LENGTH or VEXA_NO_ANSWER.
int hid_write_report(DeviceSlot& slot, const BridgeCommandReport& command);

struct Answer {
  int result = VEXA_OK;
  ReplyReport reply{};
};

// Writes a command and awaits its reply, whatever that says.
Answer hid_request(DeviceSlot& slot, const BridgeCommandReport& command, ReplyCode code);
// The same, but a reply whose status is not 0 gives VEXA_NO_ANSWER.
Answer hid_write_with_reply(DeviceSlot& slot, const BridgeCommandReport& command, ReplyCode code);

// Gathers the parts of a feature reply. Returns its length (0 if the board offers another key),
// VEXA_NO_DEVICE, VEXA_BAD_BUFFER or VEXA_NO_FEATURE.
int hid_read_feature_reply(DeviceSlot& slot, uint8_t key, MutableBytes buffer);

}  // namespace vexa::bridge
