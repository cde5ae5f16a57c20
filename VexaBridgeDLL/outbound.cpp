#include "VexaBridgeDLL/outbound.h"

#include <vector>

#include "VexaBridgeDLL/chip_data.h"
#include "VexaBridgeDLL/commands.h"
#include "VexaBridgeDLL/packet_log.h"
#include "platform/clock.h"

namespace vexa::bridge {
namespace {

// An engine's packets are told apart by their first byte.
namespace first_byte {
constexpr uint8_t bridge_72 = 0x72;
constexpr uint8_t register_write = 0xD2;
constexpr uint8_t interrupt_mode_setup = 0xDE;
constexpr uint8_t reset = 0xE9;
constexpr uint8_t interrupt_read = 0xF4;
}  // namespace first_byte

// Commands are told apart by their first word.
namespace first_word {
constexpr uint16_t reset_in_touch_mode = 0x00E8;
constexpr uint16_t reset = 0x00E9;
constexpr uint16_t text_command = 0x00F9;
constexpr uint16_t capture_mask = 0x0F00;
constexpr uint16_t bridge_reset_request = 0xE9E9;
}  // namespace first_word

// In an engine's register write.
constexpr size_t write_address_offset = 4;
constexpr size_t write_values_offset = 8;
// In its interrupt-mode set-up.
constexpr size_t frame_length_offset = 12;
constexpr size_t stop_register_offset = 28;

constexpr uint32_t pause_before_restart_ms = 50;
constexpr uint32_t pause_after_restart_ms = 100;

// A frame goes behind a head, into the payloads of 64-byte reports.
constexpr int frame_head_size = 10;
constexpr int payload_per_report = 59;

// After the scan has stopped, a read may be left waiting for the rest of a frame that never comes.
void follow_register_write(DeviceSlot& slot, Bytes packet) {
  WireReader reader(packet);
  const uint16_t address = reader.seek(write_address_offset).u16();
  const uint16_t first_value = reader.seek(write_values_offset).u16();
  if (!reader.ok() || address == 0 || address != slot.reader_restart_address || first_value != 0) {
    return;
  }
  platform::sleep_ms(pause_before_restart_ms);
  restart_reader(slot);
  platform::sleep_ms(pause_after_restart_ms);
}

// From now on, one read takes a whole frame.
void follow_interrupt_mode_setup(DeviceSlot& slot, Bytes packet) {
  slot.reader_restart_address = WireReader(packet).seek(stop_register_offset).u16();
  WireReader reader(packet);
  const int frame_size = reader.seek(frame_length_offset).u16() + frame_head_size;
  const auto reports =
      static_cast<uint16_t>((frame_size + payload_per_report - 1) / payload_per_report);
  if (!reader.ok() || slot.reports_per_transfer.exchange(reports) == reports) return;
  send_reports_per_transfer(slot, reports);
  restart_reader(slot);
}

int send_bridge_72_packet(DeviceSlot& slot, Bytes packet) {
  return packet.size() < 3 ? VEXA_BAD_BUFFER : send_bridge_72(slot, packet[1], packet[2]);
}

int send_to_chip(DeviceSlot& slot, const uint8_t* command, int length) {
  return slot.path_a ? send_chip_data_noack(slot, command, length)
                     : send_chip_data_acked(slot, command, length);
}

}  // namespace

int send_engine_packet(DeviceSlot& slot, const uint8_t* packet, int length) {
  const Bytes bytes = caller_span(packet, length);
  if (WireReader(bytes).u16() == first_word::bridge_reset_request) return send_bridge_e9(slot);

  const uint8_t kind = WireReader(bytes).u8();
  if (kind == first_byte::interrupt_mode_setup && !slot.interrupt_mode_permission) {
    return VEXA_REFUSED;
  }
  const int result = kind == first_byte::bridge_72 ? send_bridge_72_packet(slot, bytes)
                                                   : send_chip_data_noack(slot, packet, length);
  if (kind == first_byte::register_write) follow_register_write(slot, bytes);
  if (kind == first_byte::interrupt_mode_setup) follow_interrupt_mode_setup(slot, bytes);

  if (kind != first_byte::interrupt_read && kind != first_byte::reset) {
    log_sent_packet(current_settings(slot).on_log, bytes, result != VEXA_OK);
  }
  return result;
}

int send_host_command(DeviceSlot& slot, DeviceSlot& first_slot, const uint8_t* command,
                      int length) {
  if (const EngineEntryPoints* engine = slot.engine_mode) return engine->ctrl(command, length);

  const Bytes bytes = caller_span(command, length);
  const uint16_t id = WireReader(bytes).u16();
  if (const TouchEntryPoints* library = slot.touch_mode) {
    if ((id == first_word::capture_mask || id == first_word::text_command) && library->command) {
      return library->command(command, length);
    }
    if (id == first_word::reset) slot.touch_mode = nullptr;
    if (id == first_word::reset_in_touch_mode) {
      std::vector<uint8_t> reset(bytes.begin(), bytes.end());
      WireWriter(reset).u16(first_word::reset);
      return send_to_chip(slot, reset.data(), length);
    }
  }
  if (id == first_word::bridge_reset_request) return send_bridge_e9(first_slot);
  return send_to_chip(slot, command, length);
}

}  // namespace vexa::bridge
