#include "VexaBridgeDLL/inbound.h"

#include "VexaBridgeDLL/packet_log.h"
#include "VexaBridgeDLL/slot.h"

namespace vexa::bridge {
namespace {

constexpr uint16_t board_status_id = 0x01A0;
constexpr uint16_t frame_ready_notice_id = 0x01D6;
constexpr uint16_t frame_id = 0x0800;

constexpr size_t board_status_size = 8;
constexpr size_t board_status_offset = 6;
constexpr uint8_t status_allows_interrupt_mode = 0x20;

// A packet for an engine has its id and its payload's length in front. Every other packet has its
// id in the second word.
constexpr size_t chip_packet_head_size = 4;

uint16_t second_word(Bytes packet) { return WireReader(packet).seek(2).u16(); }
int length_of(Bytes packet) { return static_cast<int>(packet.size()); }

void take_board_status(DeviceSlot& slot, Bytes packet) {
  if (packet.size() != board_status_size) return;
  const uint8_t status = packet[board_status_offset];
  if (status == status_allows_interrupt_mode) slot.interrupt_mode_permission = true;
  if (second_word(packet) == board_status_id && status != 0) slot.ready_event.set();
}

// False if the packet is no report of touches.
bool deliver_touches(const SlotSettings& host, TouchRecords& touches, Bytes packet) {
  const int count = parse_touch_report(packet, touches);
  if (count <= 0) return false;
  if (host.on_touches) {
    host.on_touches(touches.records.data(), count);
  } else if (host.on_data) {
    host.on_data(packet.data(), length_of(packet));
  }
  return true;
}

void route_to_engine(const EngineEntryPoints& engine, const SlotSettings& host, Bytes packet) {
  WireReader reader(packet);
  const uint16_t id = reader.u16();
  if (id == frame_ready_notice_id) {
    const uint8_t value = reader.seek(chip_packet_head_size).u8();
    if (reader.ok()) engine.interrupt(value);
    return;
  }
  if (id != frame_id) log_received_packet(host.on_log, packet);
  engine.copy_data(packet.data(), length_of(packet));
}

void route_in_touch_mode(const TouchEntryPoints& library, const SlotSettings& host,
                         Assembly& frame_buffer, MutableBytes packet) {
  if (is_frame_part(packet)) {
    const std::optional<MutableBytes> joined = add_frame_part(frame_buffer, packet);
    if (!joined) return;
    packet = *joined;
    if (second_word(packet) != frame_id) WireWriter(packet).u16(0);
  }
  if (second_word(packet) == frame_id && library.add_frame) {
    library.add_frame(packet.data(), length_of(packet));
  } else {
    host.on_data(packet.data(), length_of(packet));
  }
}

}  // namespace

void route_packet(DeviceSlot& slot, Router& router, MutableBytes packet) {
  if (slot.state != SlotState::ready) return take_board_status(slot, packet);

  const SlotSettings host = current_settings(slot);
  const EngineEntryPoints* engine = slot.engine_mode;
  const TouchEntryPoints* touch_library = slot.touch_mode;

  // Where a touch report has its id, an engine's packet has a length and a frame's later part has
  // data. Either may happen to look like that id.
  const bool for_library =
      engine ? second_word(packet) + chip_packet_head_size == packet.size()
             : touch_library && continues_frame(router.touch_frame_buffer, packet);
  if (!for_library && deliver_touches(host, router.touches, packet)) return;
  if (!host.on_data) return;

  if (engine) {
    route_to_engine(*engine, host, packet);
  } else if (touch_library) {
    route_in_touch_mode(*touch_library, host, router.touch_frame_buffer, packet);
  } else {
    host.on_data(packet.data(), length_of(packet));
  }
}

}  // namespace vexa::bridge
