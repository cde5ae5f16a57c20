#include "VexaBridgeDLL/flash.h"

#include <algorithm>
#include <utility>

#include "VexaBridgeDLL/transport.h"
#include "common/fixed_point.h"
#include "platform/clock.h"

namespace vexa::bridge {
namespace {

namespace code {
constexpr uint8_t flash_data = 0xE0;
constexpr uint8_t flash_header = 0xE2;
constexpr uint8_t enter_boot_loader = 0xF0;
constexpr uint8_t exit_boot_loader = 0xF2;
constexpr uint8_t checksum = 0xFB;
}  // namespace code

constexpr uint32_t boot_loader_start_ms = 400;
constexpr size_t flash_data_head_size = 4;
constexpr size_t checksum_offset = 3;

bool range_fits(int address, int length) {
  return std::in_range<uint16_t>(address) && std::in_range<uint16_t>(length);
}

BridgeCommandReport range_command(uint8_t command_code, int address, int length) {
  std::array<uint8_t, 4> range;
  WireWriter(range).u16_big_endian(low16(address)).u16_big_endian(low16(length));
  return {command_code, range};
}

bool accepted(DeviceSlot& slot, const BridgeCommandReport& command, ReplyCode reply) {
  return hid_write_with_reply(slot, command, reply).result == VEXA_OK;
}

}  // namespace

int enter_boot_loader(DeviceSlot& slot, int mode) {
  if (mode != 0) end_processing_modes(slot);
  const BridgeCommandReport command(code::enter_boot_loader, {2, low8(mode)});
  const int result = hid_write_with_reply(slot, command, ReplyCode::enter_boot_loader).result;
  if (mode > 0) platform::sleep_ms(boot_loader_start_ms);
  return result;
}

int exit_boot_loader(DeviceSlot& slot) {
  const BridgeCommandReport command(code::exit_boot_loader, {0});
  return hid_write_with_reply(slot, command, ReplyCode::exit_boot_loader).result;
}

int write_flash(DeviceSlot& slot, int address, const uint8_t* image, int length) {
  const size_t report_length = current_link(slot).report_length;
  if (report_length == 0) return VEXA_NO_DEVICE;
  if (!range_fits(address, length) || (!image && length > 0)) return VEXA_FLASH_FAILED;

  if (!accepted(slot, range_command(code::flash_header, address, length),
                ReplyCode::flash_header)) {
    return VEXA_FLASH_FAILED;
  }
  const size_t capacity =
      chunk_capacity(std::min(report_length, BridgeCommandReport::max_size), flash_data_head_size);
  for (WireReader rest({image, static_cast<size_t>(length)}); rest.remaining() > 0;) {
    const Bytes chunk = rest.bytes(std::min(capacity, rest.remaining()));
    BridgeCommandReport command(code::flash_data, {static_cast<uint8_t>(chunk.size())});
    if (!accepted(slot, command.append(chunk), ReplyCode::flash_data)) return VEXA_FLASH_FAILED;
  }
  return VEXA_OK;
}

int read_flash_checksum(DeviceSlot& slot, int address, int length) {
  if (!range_fits(address, length)) return 0;
  const Answer answer =
      hid_request(slot, range_command(code::checksum, address, length), ReplyCode::checksum);
  return answer.result == VEXA_OK ? WireReader(answer.reply).seek(checksum_offset).u16() : 0;
}

}  // namespace vexa::bridge
