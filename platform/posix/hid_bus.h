// Where HID devices come from on Linux: the host executable may export a bus of stand-ins.
#pragma once

#include <functional>

#include "platform/hid.h"

namespace vexa::platform {

// An open device, with the operations of HidDevice. Destroying it closes the device.
struct HidEndpoint {
  HidAttributes attributes;
  std::optional<std::u16string> serial_number;
  HidReportLengths report_lengths;
  std::function<bool(Bytes report, uint32_t timeout_ms)> write;
  std::function<bool(MutableBytes report)> read_feature;
  std::function<std::optional<size_t>(MutableBytes buffer)> read;
  std::function<void()> interrupt_read;
};

struct HidBus {
  std::vector<DeviceInterface> (*list)(InterfaceClass interface_class);
  std::optional<HidEndpoint> (*open)(const std::string& path);
};

// The exported name of the executable's HidBus object.
inline constexpr char hid_bus_symbol[] = "vexa_hid_bus";

}  // namespace vexa::platform
