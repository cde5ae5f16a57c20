/*
 * Passes the work of HidDevice on to a bus object that is looked up by name in the running
 * process. Opening a path yields an endpoint, and each device operation then calls the matching
 * function or returns the matching value of that endpoint. Without a bus, the list is empty and
 * open() returns null.
 */
#include "platform/hid.h"

#include <dlfcn.h>

#include "platform/posix/hid_bus.h"

namespace vexa::platform {
namespace {

// The lookup is repeated for each listing and opening, and dlsym() returns null if no such symbol
// is visible.
const HidBus* find_bus() { return static_cast<const HidBus*>(dlsym(RTLD_DEFAULT, hid_bus_symbol)); }

}  // namespace

std::vector<DeviceInterface> list_device_interfaces(InterfaceClass interface_class) {
  const HidBus* bus = find_bus();
  return bus ? bus->list(interface_class) : std::vector<DeviceInterface>{};
}

// Owns the endpoint, so destroying the HidDevice also closes the device.
struct HidDevice::Native {
  HidEndpoint endpoint;
};

std::unique_ptr<HidDevice> HidDevice::open(const std::string& path) {
  const HidBus* bus = find_bus();
  // A missing bus and a path that the bus cannot open end alike, in an empty endpoint.
  std::optional<HidEndpoint> endpoint = bus ? bus->open(path) : std::nullopt;
  if (!endpoint) return nullptr;
  auto native = std::make_unique<Native>(Native{std::move(*endpoint)});
  // The constructor is private, which rules out std::make_unique here.
  return std::unique_ptr<HidDevice>(new HidDevice(std::move(native)));
}

HidDevice::HidDevice(std::unique_ptr<Native> native) : native_(std::move(native)) {}
HidDevice::~HidDevice() = default;

std::optional<HidAttributes> HidDevice::attributes() { return native_->endpoint.attributes; }

std::optional<std::u16string> HidDevice::serial_number() { return native_->endpoint.serial_number; }

std::optional<HidReportLengths> HidDevice::report_lengths() {
  return native_->endpoint.report_lengths;
}

// A stand-in keeps every report.
void HidDevice::set_input_buffers(uint32_t) {}

bool HidDevice::write(Bytes report, uint32_t timeout_ms) {
  return native_->endpoint.write(report, timeout_ms);
}

bool HidDevice::read_feature(MutableBytes report) { return native_->endpoint.read_feature(report); }

std::optional<size_t> HidDevice::read(MutableBytes buffer) {
  return native_->endpoint.read(buffer);
}

void HidDevice::interrupt_read() { native_->endpoint.interrupt_read(); }

}  // namespace vexa::platform
