// On Linux the executable exports a bus, which Bridge looks for by name.
#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/posix/hid_bus.h"
#include "standins/board/board.h"
#include "vexa/api.h"

namespace vexa::standin {

// Registers with the device on construction and leaves it on destruction, so the raw pointer that
// the device keeps cannot outlast the channel.
struct Channel {
  explicit Channel(std::shared_ptr<UsbDevice> opened) : device(std::move(opened)) {
    // open() may call sever() at once. The mutex and the flags are already initialised when the
    // body runs.
    device->open(*this);
  }
  ~Channel() { device->close(*this); }

  const std::shared_ptr<UsbDevice> device;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<uint8_t> input;
  size_t taken = 0;  // bytes at the front of `input` that have been read
  bool severed = false;
  bool interrupted = false;
};

void push(Channel& channel, Bytes input) {
  const std::lock_guard lock(channel.mutex);
  // Read bytes are dropped once they make up half of the buffer, so no more bytes are moved than
  // are dropped: with 60 of 100 read, 40 move to the front.
  if (channel.taken >= channel.input.size() / 2) {
    const auto taken = static_cast<std::ptrdiff_t>(std::exchange(channel.taken, 0));
    channel.input.erase(channel.input.begin(), channel.input.begin() + taken);
  }
  channel.input.insert(channel.input.end(), input.begin(), input.end());
  channel.changed.notify_one();
}

bool is_empty(Channel& channel) {
  const std::lock_guard lock(channel.mutex);
  return channel.taken == channel.input.size();
}

void sever(Channel& channel) {
  const std::lock_guard lock(channel.mutex);
  channel.severed = true;
  channel.changed.notify_one();
}

namespace {

std::optional<size_t> read_input(Channel& channel, MutableBytes buffer) {
  // Comes before the channel is locked: begin_read() locks the device and then the channel, as
  // send() does, and the opposite order could deadlock.
  channel.device->begin_read(channel, buffer.size());
  std::unique_lock lock(channel.mutex);
  channel.changed.wait(lock, [&] {
    return channel.interrupted || channel.severed || channel.taken < channel.input.size();
  });
  // An interruption ends one read and is forgotten; if none is in progress, it ends the next.
  // Severing stays, and it hides input that is still unread.
  if (std::exchange(channel.interrupted, false)) return std::nullopt;
  if (channel.severed) return 0;

  const size_t size = std::min(buffer.size(), channel.input.size() - channel.taken);
  std::copy_n(channel.input.data() + channel.taken, size, buffer.data());
  channel.taken += size;
  return size;
}

void interrupt_read(Channel& channel) {
  const std::lock_guard lock(channel.mutex);
  channel.interrupted = true;
  channel.changed.notify_one();
}

bool write_output(Channel& channel, Bytes report, uint32_t timeout_ms) {
  // A stalled device does not see the report: the call lasts the whole timeout and then fails.
  if (!channel.device->stalled()) return channel.device->write(channel, report);
  platform::sleep_ms(timeout_ms);
  return false;
}

std::optional<platform::HidEndpoint> open_endpoint(const std::string& path) {
  const std::shared_ptr<UsbDevice> device = UsbDevice::find(path);
  if (!device) return std::nullopt;
  // The four functions below share the channel, and the last copy to go closes it.
  const auto channel = std::make_shared<Channel>(device);
  return platform::HidEndpoint{
      device->identity.attributes,
      device->identity.serial_number,
      device->identity.report_lengths,
      [=](Bytes report, uint32_t timeout_ms) { return write_output(*channel, report, timeout_ms); },
      [=](MutableBytes report) { return device->read_feature(*channel, report); },
      [=](MutableBytes buffer) { return read_input(*channel, buffer); },
      [=] { interrupt_read(*channel); }};
}

}  // namespace

bool attach_boards() { return true; }

}  // namespace vexa::standin

VEXA_API const vexa::platform::HidBus vexa_hid_bus{vexa::standin::UsbDevice::list,
                                                   vexa::standin::open_endpoint};
