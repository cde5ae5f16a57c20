// USB HID devices. On Linux they are those of a stand-in (posix/hid_bus.h), or none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/wire.h"

namespace vexa::platform {

enum class InterfaceClass { board, hid };

struct DeviceInterface {
  std::string path;
  std::string instance_id;  // of the board class only
};

// The interfaces that are present, in the system's order.
std::vector<DeviceInterface> list_device_interfaces(InterfaceClass interface_class);

struct HidAttributes {
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
};

struct HidReportLengths {
  uint16_t input = 0;
  uint16_t output = 0;
};

// An open device. No call leaves a transfer pending, so a device that nobody is calling can be
// destroyed, and a buffer is free again when its call returns. One thread may write while another
// reads.
class HidDevice {
 public:
  // Opens for shared reading and writing. Null on failure.
  static std::unique_ptr<HidDevice> open(const std::string& path);
  ~HidDevice();

  std::optional<HidAttributes> attributes();
  std::optional<std::u16string> serial_number();
  std::optional<HidReportLengths> report_lengths();
  // How many input reports the driver keeps while nobody reads.
  void set_input_buffers(uint32_t count);

  // False if the write failed, or was cancelled after the time-out.
  bool write(Bytes report, uint32_t timeout_ms);
  // Fills in the feature report whose id is in byte 0.
  bool read_feature(MutableBytes report);

  // Waits for input reports and returns their size in bytes: 0 if the read failed, nothing if it
  // was interrupted. An interruption loses no report.
  std::optional<size_t> read(MutableBytes buffer);
  // Ends the read in progress, or else the next one. Any thread may call it.
  void interrupt_read();

 private:
  struct Native;
  explicit HidDevice(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
};

}  // namespace vexa::platform
