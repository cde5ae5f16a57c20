#include "VexaBridgeDLL/chip_data.h"

#include <algorithm>
#include <optional>

#include "VexaBridgeDLL/transport.h"
#include "common/fixed_point.h"
#include "platform/clock.h"

namespace vexa::bridge {
namespace {

constexpr uint8_t first_chunk_code = 0xC1;
constexpr uint8_t next_chunk_code = 0xC2;
constexpr uint8_t acknowledge_key = 0xC4;

// A chunk follows a head of 7 bytes, and leaves the last 3 of its report free.
constexpr size_t chunk_head_size = 7;
constexpr size_t chunk_overhead = 10;

constexpr int max_acknowledged_length = 256;
constexpr int max_vexa_bridge_length = 512;
constexpr int max_ardentis_length = UINT16_MAX;

constexpr int acknowledge_tries = 3;
constexpr uint32_t acknowledge_pause_ms = 1;

// The result that keeps a message from being sent at all.
std::optional<int> refusal(DeviceSlot& slot, const uint8_t* message, int length, int max_length) {
  if (!current_link(slot).device) return VEXA_NO_DEVICE;
  if (!message) return VEXA_BAD_BUFFER;
  if (length < 0 || length > max_length) return VEXA_TOO_LONG;
  return std::nullopt;
}

int write_chunks(DeviceSlot& slot, const uint8_t* message, int length) {
  // Another thread's chunks must not come in between.
  const platform::Guard guard(slot.commons.write_lock);
  const size_t capacity = std::min(chunk_capacity(current_link(slot).report_length, chunk_overhead),
                                   BridgeCommandReport::max_size - chunk_head_size);
  WireReader rest({message, static_cast<size_t>(length)});
  do {
    const uint8_t code = rest.position() == 0 ? first_chunk_code : next_chunk_code;
    const Bytes chunk = rest.bytes(std::min(capacity, rest.remaining()));
    const auto chunk_size = static_cast<uint8_t>(chunk.size());
    BridgeCommandReport report(code, {low8(length >> 8), low8(length), 0, chunk_size});
    const int result = hid_write_report(slot, report.append(chunk));
    if (result != VEXA_OK) return result;
  } while (rest.remaining() > 0);
  return VEXA_OK;
}

int await_acknowledge(DeviceSlot& slot) {
  std::array<uint8_t, 512> acknowledge;
  for (int attempt = 0; attempt < acknowledge_tries; ++attempt) {
    if (attempt > 0) platform::sleep_ms(acknowledge_pause_ms);
    if (hid_read_feature_reply(slot, acknowledge_key, acknowledge) > 0) return VEXA_OK;
  }
  return VEXA_NOT_ACKNOWLEDGED;
}

}  // namespace

int send_chip_data_noack(DeviceSlot& slot, const uint8_t* message, int length) {
  const int max_length = slot.commons.ardentis ? max_ardentis_length : max_vexa_bridge_length;
  if (const auto refused = refusal(slot, message, length, max_length)) return *refused;
  const int result = write_chunks(slot, message, length);
  if (result != VEXA_OK) slot.reply.cancel();
  return result;
}

int send_chip_data_acked(DeviceSlot& slot, const uint8_t* message, int length) {
  if (const auto refused = refusal(slot, message, length, max_acknowledged_length)) return *refused;
  const int result = write_chunks(slot, message, length);
  return result == VEXA_OK ? await_acknowledge(slot) : result;
}

}  // namespace vexa::bridge
