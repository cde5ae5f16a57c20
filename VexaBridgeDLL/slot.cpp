#include "VexaBridgeDLL/slot.h"

#include <utility>

#include "VexaBridgeDLL/commands.h"

namespace vexa::bridge {

using platform::Guard;

SlotSettings current_settings(DeviceSlot& slot) {
  const Guard guard(slot.lock);
  return slot.settings;
}

Link current_link(DeviceSlot& slot) {
  const Guard guard(slot.lock);
  return slot.link;
}

const char* version_pointer(DeviceSlot& slot) {
  const Guard guard(slot.lock);
  return slot.has_version ? slot.version.data() : nullptr;
}

std::string version_text(DeviceSlot& slot) {
  const Guard guard(slot.lock);
  return slot.has_version ? slot.version.data() : "";
}

void set_version_text(DeviceSlot& slot, const std::string& text) {
  const Guard guard(slot.lock);
  slot.has_version = !text.empty();
  // The same text is not written again: a host may be reading it while the board reconnects.
  if (!slot.has_version || text == slot.version.data()) return;
  slot.version[text.copy(slot.version.data(), slot.version.size() - 1)] = '\0';
}

void end_processing_modes(DeviceSlot& slot) {
  slot.engine_mode = nullptr;
  slot.touch_mode = nullptr;
}

void open_slot(DeviceSlot& slot, Link link) {
  const Guard guard(slot.lock);
  slot.link = std::move(link);
  slot.ready_event.reset();
  slot.state = SlotState::opened;
}

bool advance_state(DeviceSlot& slot, SlotState from, SlotState to) {
  return slot.state.compare_exchange_strong(from, to);
}

void reset_slot(DeviceSlot& slot) {
  Link link;  // closes the device at the end, once the reader has let go of it
  std::unique_ptr<ReadThread> thread;
  {
    const Guard guard(slot.lock);
    thread = stop_reader(slot);
    link = std::exchange(slot.link, {});
    slot.state = SlotState::closed;
    slot.has_version = false;
    slot.reply.clear();
  }
  retire_read_thread(slot, std::move(thread));
}

void initialize_slot(DeviceSlot& slot, int bridge_kind, const SlotSettings& settings) {
  slot.commons.ardentis = bridge_kind != 0;
  reset_slot(slot);
  const Guard guard(slot.lock);
  slot.settings = settings;
}

int disconnect_slot(DeviceSlot& slot) {
  slot.path_a = false;
  set_version_text(slot, {});
  if (!reader_runs(slot)) return VEXA_OK;
  const int result = send_disconnect(slot);
  reset_slot(slot);
  return result;
}

}  // namespace vexa::bridge
