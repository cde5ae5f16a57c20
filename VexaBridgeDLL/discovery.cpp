#include "VexaBridgeDLL/discovery.h"

#include <algorithm>

#include "VexaBridgeDLL/commands.h"
#include "common/format.h"

namespace vexa::bridge {
namespace {

using platform::DeviceInterface;
using platform::HidDevice;
using platform::InterfaceClass;

constexpr uint16_t board_vendor_id = VEXA_BOARD_VENDOR_ID;
constexpr uint16_t board_product_id = VEXA_BOARD_PRODUCT_ID;

constexpr size_t vexa_bridge_report_length = 64;
constexpr size_t ardentis_report_length = 255;
constexpr size_t serial_slot_position = 8;
constexpr uint32_t driver_input_buffers = 512;
constexpr uint32_t ready_timeout_ms = 1000;

// Keeps other attempts out of a slot for as long as it lives.
class Attempt {
 public:
  explicit Attempt(DeviceSlot& slot) : slot_(slot), admitted_(!slot.connecting.exchange(true)) {}
  ~Attempt() {
    if (admitted_) slot_.connecting = false;
  }
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;

  bool admitted() const { return admitted_; }

 private:
  DeviceSlot& slot_;
  const bool admitted_;
};

bool accept_version(DeviceSlot& slot, const std::string& text) {
  const platform::Guard guard(slot.lock);
  if (text.empty() || !advance_state(slot, SlotState::opened, SlotState::version_read)) {
    return false;
  }
  set_version_text(slot, text);
  return true;
}

int power_up(DeviceSlot& slot) {
  send_chip_power(slot, true);
  const bool ready = slot.ready_event.wait(ready_timeout_ms) &&
                     advance_state(slot, SlotState::version_read, SlotState::ready);
  return ready ? VEXA_READY : VEXA_NOT_READY;
}

bool names_the_board(const std::string& instance_id, const char* filter) {
  const auto contains = [&](const std::string& text) {
    return instance_id.find(text) != std::string::npos;
  };
  return contains(format_text("VID_%04X", board_vendor_id)) &&
         contains(format_text("PID_%04X", board_product_id)) && (!filter || contains(filter));
}

// Path A.
int connect_by_instance_id(DeviceSlot& slot, const char* filter) {
  for (const DeviceInterface& candidate : list_device_interfaces(InterfaceClass::board)) {
    if (!names_the_board(candidate.instance_id, filter)) continue;
    std::unique_ptr<HidDevice> device = HidDevice::open(candidate.path);
    if (!device) continue;

    slot.path_a = true;
    open_slot(slot, {std::move(device),
                     slot.commons.ardentis ? ardentis_report_length : vexa_bridge_report_length});
    send_bridge_73(slot);
    send_config_table(slot);
    start_reader(slot, platform::Priority::highest);
    if (!accept_version(slot, query_version_report(slot))) return VEXA_NO_VERSION;
    return power_up(slot);
  }
  return VEXA_NOT_FOUND;
}

bool belongs_in_slot(HidDevice& device, DeviceSlot& slot, bool serial_check) {
  const SlotSettings settings = current_settings(slot);
  const auto attributes = device.attributes();
  if (!attributes || attributes->vendor_id != settings.vendor_id ||
      attributes->product_id != settings.product_id) {
    return false;
  }
  const auto serial = device.serial_number();
  if (!serial) return false;
  return !serial_check || (serial->size() > serial_slot_position &&
                           ((*serial)[serial_slot_position] & 0x0F) == slot.number);
}

// 0 if the device does not say, or lacks input or output reports.
size_t common_report_length(HidDevice& device) {
  const auto lengths = device.report_lengths();
  return lengths ? std::min(lengths->input, lengths->output) : 0;
}

// Path B.
int connect_by_hid_attributes(DeviceSlot& slot, bool serial_check) {
  for (const DeviceInterface& candidate : list_device_interfaces(InterfaceClass::hid)) {
    std::unique_ptr<HidDevice> device = HidDevice::open(candidate.path);
    if (!device || !belongs_in_slot(*device, slot, serial_check)) continue;
    const size_t report_length = common_report_length(*device);
    if (report_length == 0) continue;

    device->set_input_buffers(driver_input_buffers);
    open_slot(slot, {std::move(device), report_length});
    send_settings(slot);
    if (!accept_version(slot, query_version_feature(slot))) return VEXA_NO_VERSION;
    start_reader(slot, platform::Priority::normal);
    return power_up(slot);
  }
  return VEXA_NOT_FOUND;
}

}  // namespace

int connect_slot(DeviceSlot& slot, const char* instance_filter, bool serial_check) {
  const Attempt attempt(slot);
  if (!attempt.admitted()) return VEXA_CONNECTING;

  reset_slot(slot);
  end_processing_modes(slot);
  slot.interrupt_mode_permission = false;
  slot.reports_per_transfer = 1;
  slot.path_a = false;

  const int result = connect_by_instance_id(slot, instance_filter);
  return result != VEXA_NOT_FOUND ? result : connect_by_hid_attributes(slot, serial_check);
}

}  // namespace vexa::bridge
