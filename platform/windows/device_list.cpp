#include <array>
#include <cstddef>

#include "platform/hid.h"
#include "platform/windows/hid_api.h"

namespace vexa::platform {
namespace {

constexpr GUID board_class{0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0, 0, 0xF8, 0x03, 0xA8, 0xC2}};
constexpr DWORD max_instance_id_length = 1000;

struct DeviceSetCloser {
  void operator()(HDEVINFO set) const { SetupDiDestroyDeviceInfoList(set); }
};

// Empty if the system does not give it.
std::string interface_path(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& entry) {
  using Detail = SP_DEVICE_INTERFACE_DETAIL_DATA_A;
  DWORD size = 0;
  SetupDiGetDeviceInterfaceDetailA(set, &entry, nullptr, 0, &size, nullptr);
  if (size < sizeof(Detail)) return {};

  std::vector<char> storage(size_t{size} + 1);
  auto* detail = reinterpret_cast<Detail*>(storage.data());
  detail->cbSize = sizeof(Detail);
  if (!SetupDiGetDeviceInterfaceDetailA(set, &entry, detail, size, nullptr, nullptr)) return {};
  return storage.data() + offsetof(Detail, DevicePath);
}

// Empty if the system does not give it.
std::string instance_id(HDEVINFO set, DWORD index) {
  SP_DEVINFO_DATA device{.cbSize = sizeof device};
  std::array<char, max_instance_id_length + 1> id{};
  const bool found =
      SetupDiEnumDeviceInfo(set, index, &device) &&
      SetupDiGetDeviceInstanceIdA(set, &device, id.data(), max_instance_id_length, nullptr);
  return found ? id.data() : "";
}

}  // namespace

std::vector<DeviceInterface> list_device_interfaces(InterfaceClass interface_class) {
  GUID guid = board_class;
  if (interface_class == InterfaceClass::hid) HidD_GetHidGuid(&guid);
  const HDEVINFO set =
      SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return {};
  const std::unique_ptr<void, DeviceSetCloser> owner(set);

  std::vector<DeviceInterface> found;
  SP_DEVICE_INTERFACE_DATA entry{.cbSize = sizeof entry};
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &entry); ++index) {
    DeviceInterface device{interface_path(set, entry)};
    if (interface_class == InterfaceClass::board) device.instance_id = instance_id(set, index);
    if (!device.path.empty()) found.push_back(std::move(device));
  }
  return found;
}

}  // namespace vexa::platform
