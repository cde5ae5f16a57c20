#include "VexaBridgeDLL/commands.h"

#include <vector>

#include "VexaBridgeDLL/transport.h"
#include "common/fixed_point.h"
#include "common/format.h"

namespace vexa::bridge {
namespace {

namespace code {
constexpr uint8_t disconnect = 0x80;
constexpr uint8_t chip_power = 0x83;
constexpr uint8_t reports_per_transfer = 0x84;
constexpr uint8_t config_table = 0x85;
constexpr uint8_t bus_config = 0x87;
constexpr uint8_t version = 0x89;  // also the key of its feature reply
}  // namespace code

constexpr uint16_t initial_reports_per_transfer = 2;

// The registers and values by which the board recognises a chip.
struct ChipIdentity {
  uint16_t address;
  uint8_t id;
};
constexpr ChipIdentity chip_identities[] = {
    {0x3000, 0x91}, {0x3000, 0x92}, {0x6000, 0xA1}, {0x6000, 0xA2}, {0x6000, 0xB1}};
// The table's last two bytes lie past the count.
constexpr uint8_t config_table_count = 0x11;

}  // namespace

int send_bridge_72(DeviceSlot& slot, uint8_t first, uint8_t second) {
  return hid_write_report(slot, {0x72, {first, second}});
}

int send_bridge_73(DeviceSlot& slot) {
  return hid_write_report(slot, BridgeCommandReport(0x73, {0}).counted_as(2));
}

int send_bridge_e9(DeviceSlot& slot) { return hid_write_report(slot, {0xE9, {0}}); }

int send_disconnect(DeviceSlot& slot) { return hid_write_report(slot, {code::disconnect, {}}); }

int send_chip_power(DeviceSlot& slot, bool on) {
  return hid_write_report(slot, {code::chip_power, {on}});
}

int send_reports_per_transfer(DeviceSlot& slot, uint16_t count) {
  return hid_write_report(slot, {code::reports_per_transfer, {low8(count)}});
}

int send_bus_config(DeviceSlot& slot, int bus_mode, int bus_value) {
  return hid_write_report(
      slot, {code::bus_config, {low8(bus_mode), low8(bus_value >> 8), low8(bus_value), 0}});
}

int send_config_table(DeviceSlot& slot) {
  BridgeCommandReport command(code::config_table, {low8(current_settings(slot).table_param)});
  for (const ChipIdentity& identity : chip_identities) {
    std::array<uint8_t, 3> entry;
    command.append(WireWriter(entry).u16(identity.address).u8(identity.id).written());
  }
  return hid_write_report(slot, command.counted_as(config_table_count));
}

void send_settings(DeviceSlot& slot) {
  const SlotSettings settings = current_settings(slot);
  send_reports_per_transfer(slot, initial_reports_per_transfer);
  send_bus_config(slot, settings.bus_mode, settings.bus_value);
  send_config_table(slot);
}

std::string query_version_report(DeviceSlot& slot) {
  constexpr size_t minor = 5;
  constexpr size_t major = 6;
  // The board is asked twice, and either reply will do.
  const BridgeCommandReport query(code::version, {});
  hid_write_report(slot, query);
  const Answer answer = hid_write_with_reply(slot, query, ReplyCode::version);
  if (answer.result != VEXA_OK) return {};
  return format_text(slot.commons.ardentis ? "Ardentis Bridge v%d.%d" : "VexaBridge v%d.%d",
                     answer.reply[major], answer.reply[minor]);
}

std::string query_version_feature(DeviceSlot& slot) {
  constexpr int major = 4;
  constexpr int minor = 5;
  if (hid_write_report(slot, {code::version, {}}) != VEXA_OK) return {};
  std::vector<uint8_t> payload(current_link(slot).report_length);
  if (hid_read_feature_reply(slot, code::version, payload) <= minor) return {};
  return format_text("VexaBridge v%d.%d.0", payload[major], payload[minor]);
}

}  // namespace vexa::bridge
