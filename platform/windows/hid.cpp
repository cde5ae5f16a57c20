#include "platform/hid.h"

#include <array>
#include <atomic>

#include "platform/sync.h"
#include "platform/windows/handle.h"
#include "platform/windows/hid_api.h"

namespace vexa::platform {
namespace {

constexpr ULONG max_serial_number_bytes = 128;

struct Read : OVERLAPPED {
  bool completed = false;
  DWORD size = 0;
};

void CALLBACK complete_read(DWORD, DWORD size, OVERLAPPED* overlapped) {
  Read& read = *static_cast<Read*>(overlapped);
  read.completed = true;
  read.size = size;
}

// Running it is what ends an alertable wait.
void CALLBACK do_nothing(ULONG_PTR) {}

}  // namespace

struct HidDevice::Native {
  Handle device;
  Handle write_event = create_event();
  std::atomic<bool> interrupted = false;

  Lock lock;  // guards the rest
  bool reading = false;
  DWORD reader_id = 0;
  Handle reader;

  // A call is queued only to a thread that is inside read(). Later, the thread might run it after
  // this module has been unmapped.
  void set_reading(bool inside) {
    const Guard guard(lock);
    reading = inside;
    if (reader_id == GetCurrentThreadId()) return;
    reader_id = GetCurrentThreadId();
    reader.reset(OpenThread(THREAD_SET_CONTEXT, FALSE, reader_id));
  }

  std::optional<size_t> await(const Read& read) {
    set_reading(true);
    while (!read.completed && !interrupted) SleepEx(INFINITE, TRUE);
    set_reading(false);
    if (read.completed) return read.size;

    // The reports may still beat the cancellation.
    interrupted = false;
    CancelIo(device.get());
    while (!read.completed) SleepEx(INFINITE, TRUE);
    if (read.size == 0) return std::nullopt;
    return read.size;
  }
};

std::unique_ptr<HidDevice> HidDevice::open(const std::string& path) {
  auto native = std::make_unique<Native>();
  const HANDLE device =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE) return nullptr;
  native->device.reset(device);
  return std::unique_ptr<HidDevice>(new HidDevice(std::move(native)));
}

HidDevice::HidDevice(std::unique_ptr<Native> native) : native_(std::move(native)) {}
HidDevice::~HidDevice() = default;

std::optional<HidAttributes> HidDevice::attributes() {
  HIDD_ATTRIBUTES attributes{.Size = sizeof attributes};
  if (!HidD_GetAttributes(native_->device.get(), &attributes)) return std::nullopt;
  return HidAttributes{attributes.VendorID, attributes.ProductID};
}

std::optional<std::u16string> HidDevice::serial_number() {
  std::array<char16_t, max_serial_number_bytes / sizeof(char16_t) + 1> text{};
  if (!HidD_GetSerialNumberString(native_->device.get(), text.data(), max_serial_number_bytes)) {
    return std::nullopt;
  }
  return text.data();
}

std::optional<HidReportLengths> HidDevice::report_lengths() {
  PHIDP_PREPARSED_DATA descriptor = nullptr;
  if (!HidD_GetPreparsedData(native_->device.get(), &descriptor)) return std::nullopt;
  HIDP_CAPS capabilities{};
  const NTSTATUS status = HidP_GetCaps(descriptor, &capabilities);
  HidD_FreePreparsedData(descriptor);
  if (status != HIDP_STATUS_SUCCESS) return std::nullopt;
  return HidReportLengths{capabilities.InputReportByteLength, capabilities.OutputReportByteLength};
}

void HidDevice::set_input_buffers(uint32_t count) {
  HidD_SetNumInputBuffers(native_->device.get(), count);
}

bool HidDevice::write(Bytes report, uint32_t timeout_ms) {
  const HANDLE device = native_->device.get();
  OVERLAPPED overlapped{.hEvent = native_->write_event.get()};
  DWORD written = 0;
  ResetEvent(overlapped.hEvent);
  if (WriteFile(device, report.data(), static_cast<DWORD>(report.size()), &written, &overlapped)) {
    return true;
  }
  if (GetLastError() != ERROR_IO_PENDING) return false;
  if (WaitForSingleObject(overlapped.hEvent, timeout_ms) == WAIT_OBJECT_0) {
    return GetOverlappedResult(device, &overlapped, &written, FALSE);
  }
  CancelIo(device);
  GetOverlappedResult(device, &overlapped, &written, TRUE);
  return false;
}

bool HidDevice::read_feature(MutableBytes report) {
  return HidD_GetFeature(native_->device.get(), report.data(), static_cast<ULONG>(report.size()));
}

std::optional<size_t> HidDevice::read(MutableBytes buffer) {
  if (native_->interrupted.exchange(false)) return std::nullopt;
  Read read{};
  const auto size = static_cast<DWORD>(buffer.size());
  // "More data" is a warning, not a failure: the buffer is full, and the routine is still to run.
  const bool begun = ReadFileEx(native_->device.get(), buffer.data(), size, &read, complete_read) ||
                     GetLastError() == ERROR_MORE_DATA;
  return begun ? native_->await(read) : 0;
}

void HidDevice::interrupt_read() {
  const Guard guard(native_->lock);
  native_->interrupted = true;
  if (native_->reading) QueueUserAPC(do_nothing, native_->reader.get(), 0);
}

}  // namespace vexa::platform
