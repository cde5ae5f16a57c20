// What Bridge gets in place of the device-setup and HID functions. The file functions go on to the
// system; they are only watched, so that the board acts at once and knows when its host is waiting.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/windows/hid_api.h"
#include "standins/board/board.h"
#include "standins/board/windows/channel.h"
#include "standins/board/windows/imports.h"

namespace vexa::standin {
namespace {

using DeviceSet = std::vector<platform::DeviceInterface>;

constexpr GUID board_class{0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0, 0, 0xF8, 0x03, 0xA8, 0xC2}};
constexpr GUID hid_class{0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0, 0x11, 0x11, 0, 0, 0x30}};

// Shared ownership lets a call that is under way on one thread keep its channel while another
// thread closes the handle.
struct OpenChannels {
  std::mutex mutex;
  std::map<HANDLE, std::shared_ptr<Channel>> by_handle;
};

// Never destroyed: a bridge's threads may outlive main().
OpenChannels& open_channels() {
  static OpenChannels& channels = *new OpenChannels;
  return channels;
}

// Null for any other handle.
std::shared_ptr<Channel> channel_of(HANDLE handle) {
  const std::lock_guard lock(open_channels().mutex);
  const auto found = open_channels().by_handle.find(handle);
  return found == open_channels().by_handle.end() ? nullptr : found->second;
}

// For open handles from create_file(). The reference outlives the temporary pointer because the
// map still holds the channel.
const UsbIdentity& identity_of(HANDLE handle) { return channel_of(handle)->device->identity; }
const DeviceSet& devices_of(HDEVINFO set) { return *static_cast<DeviceSet*>(set); }

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// ---- Device setup ----

HDEVINFO WINAPI get_class_devices(const GUID* guid, PCSTR, HWND, DWORD flags) {
  if (flags != (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) return INVALID_HANDLE_VALUE;
  // The set is a snapshot on the heap, which destroy_device_set() frees. Plugging or unplugging
  // afterwards does not change it, and with no device it is an empty set, not an error.
  if (*guid == board_class) return new DeviceSet(UsbDevice::list(platform::InterfaceClass::board));
  if (*guid == hid_class) return new DeviceSet(UsbDevice::list(platform::InterfaceClass::hid));
  return INVALID_HANDLE_VALUE;
}

BOOL WINAPI destroy_device_set(HDEVINFO set) {
  delete static_cast<DeviceSet*>(set);
  return TRUE;
}

template <typename Entry>
BOOL WINAPI enumerate(HDEVINFO set, DWORD index, Entry* entry) {
  if (entry->cbSize != sizeof *entry) return fail(ERROR_INVALID_USER_BUFFER);
  if (index >= devices_of(set).size()) return fail(ERROR_NO_MORE_ITEMS);
  // Notes the index in the reserved field, by which get_interface_detail() and get_instance_id()
  // find the device again.
  entry->Reserved = index;
  return TRUE;
}

BOOL WINAPI enumerate_interfaces(HDEVINFO set, PSP_DEVINFO_DATA, const GUID*, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA entry) {
  // The set was listed for one interface class, so the class needs no second look.
  return enumerate(set, index, entry);
}

BOOL WINAPI get_interface_detail(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA entry,
                                 PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD size,
                                 PDWORD needed, PSP_DEVINFO_DATA) {
  constexpr size_t path_offset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
  const std::string& path = devices_of(set)[entry->Reserved].path;
  // Counts from the path's offset, as the structure's size may include padding: the path standin#0
  // needs 4 + 9 + 1 = 14 bytes.
  const auto full_size = static_cast<DWORD>(path_offset + path.size() + 1);
  if (needed) *needed = full_size;
  // Comes before detail is touched, because a caller may first ask for the size without a buffer
  // and then call again with one that is large enough.
  if (size < full_size) return fail(ERROR_INSUFFICIENT_BUFFER);
  if (detail->cbSize != sizeof *detail) return fail(ERROR_INVALID_USER_BUFFER);
  std::strcpy(reinterpret_cast<char*>(detail) + path_offset, path.c_str());
  return TRUE;
}

BOOL WINAPI get_instance_id(HDEVINFO set, PSP_DEVINFO_DATA device, PSTR text, DWORD size, PDWORD) {
  const std::string& id = devices_of(set)[device->Reserved].instance_id;
  // An equal size is too small, since the final null needs a byte: an ID of 10 characters takes
  // 11.
  if (size <= id.size()) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::strcpy(text, id.c_str());
  return TRUE;
}

// ---- HID ----

BOOLEAN NTAPI get_attributes(HANDLE handle, PHIDD_ATTRIBUTES attributes) {
  attributes->VendorID = identity_of(handle).attributes.vendor_id;
  attributes->ProductID = identity_of(handle).attributes.product_id;
  return TRUE;
}

BOOLEAN NTAPI get_serial_number(HANDLE handle, PVOID text, ULONG size) {
  const std::optional<std::u16string>& serial = identity_of(handle).serial_number;
  if (!serial || size < (serial->size() + 1) * sizeof(char16_t)) return FALSE;
  std::copy_n(serial->c_str(), serial->size() + 1, static_cast<char16_t*>(text));
  return TRUE;
}

// The handle serves as the descriptor.
BOOLEAN NTAPI get_descriptor(HANDLE handle, PHIDP_PREPARSED_DATA* descriptor) {
  *descriptor = static_cast<PHIDP_PREPARSED_DATA>(handle);
  return TRUE;
}

// get_descriptor() allocates nothing, so there is nothing to free.
BOOLEAN NTAPI free_descriptor(PHIDP_PREPARSED_DATA) { return TRUE; }

NTSTATUS NTAPI get_capabilities(PHIDP_PREPARSED_DATA descriptor, PHIDP_CAPS capabilities) {
  capabilities->InputReportByteLength = identity_of(descriptor).report_lengths.input;
  capabilities->OutputReportByteLength = identity_of(descriptor).report_lengths.output;
  return HIDP_STATUS_SUCCESS;
}

// Accepted without effect: create_pipe() has already fixed how much input can wait.
BOOLEAN NTAPI set_input_buffers(HANDLE, ULONG) { return TRUE; }

BOOLEAN NTAPI get_feature(HANDLE handle, PVOID buffer, ULONG size) {
  const std::shared_ptr<Channel> channel = channel_of(handle);
  const MutableBytes report(static_cast<uint8_t*>(buffer), size);
  // The caller names the wanted report in the first byte, so the buffer must hold at least one.
  // Another ID fails without reaching the board.
  return report[0] == feature_report_id && channel->device->read_feature(*channel, report);
}

// ---- Files ----

HANDLE WINAPI create_file(LPCSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE model) {
  const auto channel = std::make_shared<Channel>();
  channel->device = UsbDevice::find(path);
  if (!channel->device) return INVALID_HANDLE_VALUE;
  // Each handle gets a pipe of its own. If creating the pipe failed, this open fails too.
  channel->host_end = CreateFileA(create_pipe(*channel).c_str(), access, sharing, security,
                                  disposition, flags, model);
  if (channel->host_end == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;

  // Both ends must exist by now: open() may sever the channel at once, and from then on send() may
  // push into it.
  channel->device->open(*channel);
  const std::lock_guard lock(open_channels().mutex);
  open_channels().by_handle[channel->host_end] = channel;
  return channel->host_end;
}

BOOL WINAPI close_handle(HANDLE handle) {
  if (const std::shared_ptr<Channel> channel = channel_of(handle)) {
    // The device drops its raw pointer before the map gives up the channel, and the map forgets
    // the handle before CloseHandle(), after which the system may give the same value to a new
    // handle.
    channel->device->close(*channel);
    const std::lock_guard lock(open_channels().mutex);
    open_channels().by_handle.erase(handle);
  }
  return CloseHandle(handle);
}

BOOL WINAPI write_file(HANDLE handle, LPCVOID report, DWORD size, LPDWORD written,
                       LPOVERLAPPED overlapped) {
  const BOOL done = WriteFile(handle, report, size, written, overlapped);
  // Saved at once and restored at the end, because carry_output() makes system calls that may
  // change it, and the caller learns from ERROR_IO_PENDING that its write is under way.
  const DWORD error = GetLastError();
  const std::shared_ptr<Channel> channel = channel_of(handle);
  // With a stalled device the write stays pending, as nothing reads the board's end. Otherwise the
  // report is taken here, on the host's own thread, which completes the write.
  if (channel && (done || error == ERROR_IO_PENDING) && !channel->device->stalled()) {
    carry_output(*channel, size);
  }
  SetLastError(error);
  return done;
}

BOOL WINAPI read_file(HANDLE handle, LPVOID buffer, DWORD size, LPOVERLAPPED overlapped,
                      LPOVERLAPPED_COMPLETION_ROUTINE completion) {
  // Must precede the read: begin_read() looks whether input is waiting, and ReadFileEx() might
  // already have taken it.
  if (const auto channel = channel_of(handle)) channel->device->begin_read(*channel, size);
  return ReadFileEx(handle, buffer, size, overlapped, completion);
}

// The replacement must have the type of the function that it replaces.
template <typename Function>
bool redirect(HMODULE module, const char* name, std::type_identity_t<Function*> replacement) {
  // type_identity_t stops the compiler from deducing Function from the replacement, so REDIRECT
  // sets it from the system function, and a mismatch does not compile.
  return redirect_import(module, name, reinterpret_cast<void*>(replacement));
}

}  // namespace

bool attach_boards() {
  // An emulated machine takes seconds over loading these, which it would with each load of Bridge.
  for (const char* name : {"gdiplus.dll", "hid.dll", "setupapi.dll"}) {
    HMODULE pinned = nullptr;
    // Finds libraries that are loaded already and keeps them until the process ends; one that is
    // not loaded is passed over.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &pinned);
  }

  // Bridge has to be loaded, and its import table is new with each load. As only that table
  // changes, the calls of CreateFileA and the others in this file still reach the system.
  const HMODULE bridge = GetModuleHandleA("Bridge.dll");
#define REDIRECT(name, replacement) redirect<decltype(name)>(bridge, #name, replacement)
  // Stops at the first import that is not found, with the earlier ones already redirected.
  return bridge && REDIRECT(SetupDiGetClassDevsA, get_class_devices) &&
         REDIRECT(SetupDiDestroyDeviceInfoList, destroy_device_set) &&
         REDIRECT(SetupDiEnumDeviceInfo, enumerate<SP_DEVINFO_DATA>) &&
         REDIRECT(SetupDiEnumDeviceInterfaces, enumerate_interfaces) &&
         REDIRECT(SetupDiGetDeviceInterfaceDetailA, get_interface_detail) &&
         REDIRECT(SetupDiGetDeviceInstanceIdA, get_instance_id) &&
         REDIRECT(HidD_GetAttributes, get_attributes) &&
         REDIRECT(HidD_GetSerialNumberString, get_serial_number) &&
         REDIRECT(HidD_GetPreparsedData, get_descriptor) &&
         REDIRECT(HidD_FreePreparsedData, free_descriptor) &&
         REDIRECT(HidP_GetCaps, get_capabilities) &&
         REDIRECT(HidD_SetNumInputBuffers, set_input_buffers) &&
         REDIRECT(HidD_GetFeature, get_feature) && REDIRECT(CreateFileA, create_file) &&
         REDIRECT(CloseHandle, close_handle) && REDIRECT(WriteFile, write_file) &&
         REDIRECT(ReadFileEx, read_file);
#undef REDIRECT
}

}  // namespace vexa::standin
