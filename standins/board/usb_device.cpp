/*
 * Connects boards to their host through a process-wide list of plugged devices and, per device, a
 * list of live channels. Input flows from send() to push() on each live channel, while the host's
 * requests pass through write() and read_feature() to the board's callbacks. mutex_ guards a
 * device's state and is taken before any lock inside a channel; call_lock keeps the callbacks from
 * overlapping and is taken before mutex_.
 */
#include "standins/board/usb_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace vexa::standin {
namespace {

struct Bus {
  std::mutex mutex;
  std::vector<std::shared_ptr<UsbDevice>> devices;
  // Atomic, since the constructor takes a number without holding the mutex.
  std::atomic<int> next_number = 0;
};

// Never destroyed: a bridge's threads may outlive main().
Bus& bus() {
  static Bus& the_bus = *new Bus;
  return the_bus;
}

}  // namespace

UsbDevice::UsbDevice(UsbIdentity device_identity)
    : identity(std::move(device_identity)),
      path_("standin#" + std::to_string(bus().next_number++)) {}

std::vector<platform::DeviceInterface> UsbDevice::list(platform::InterfaceClass interface_class) {
  const std::lock_guard lock(bus().mutex);
  std::vector<platform::DeviceInterface> found;
  for (const auto& device : bus().devices) {
    if (device->identity.is_hid != (interface_class == platform::InterfaceClass::hid)) continue;
    found.push_back({device->path_, device->identity.instance_id});
  }
  return found;
}

std::shared_ptr<UsbDevice> UsbDevice::find(const std::string& path) {
  const std::lock_guard lock(bus().mutex);
  for (const auto& device : bus().devices) {
    if (device->path_ == path) return device;
  }
  return nullptr;
}

void UsbDevice::set_plugged(bool plugged) {
  const std::scoped_lock lock(bus().mutex, mutex_);
  // A repeated call must stop here, or the device would be listed twice.
  if (plugged == plugged_) return;
  plugged_ = plugged;
  if (plugged) return bus().devices.push_back(shared_from_this());

  std::erase(bus().devices, shared_from_this());
  for (Channel* channel : live_channels_) sever(*channel);
  // These channels stay dead if the device is plugged in again; the host has to open new ones.
  // They still count as open handles until closed.
  live_channels_.clear();
  changed_.notify_all();
}

void UsbDevice::set_stalled(bool stalled) {
  const std::lock_guard lock(mutex_);
  stalled_ = stalled;
}

bool UsbDevice::stalled() const {
  const std::lock_guard lock(mutex_);
  return stalled_;
}

void UsbDevice::send(Bytes input) {
  if (input.empty()) return;
  const std::lock_guard lock(mutex_);
  all_read_ = false;
  for (Channel* channel : live_channels_) push(*channel, input);
}

bool UsbDevice::wait_until_read(uint32_t timeout_ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [this] { return all_read_ || live_channels_.empty(); });
}

size_t UsbDevice::read_length() const {
  const std::lock_guard lock(mutex_);
  return read_length_;
}

size_t UsbDevice::open_handles() const {
  const std::lock_guard lock(mutex_);
  return open_handles_;
}

void UsbDevice::open(Channel& channel) {
  const std::lock_guard lock(mutex_);
  ++open_handles_;
  // The device can be unplugged between find() and open(). The channel is then severed from the
  // start, but still counted, so that close() balances.
  if (!plugged_) return sever(channel);
  live_channels_.push_back(&channel);
}

void UsbDevice::close(Channel& channel) {
  const std::lock_guard lock(mutex_);
  --open_handles_;
  std::erase(live_channels_, &channel);
  changed_.notify_all();
}

void UsbDevice::begin_read(Channel& channel, size_t length) {
  const std::lock_guard lock(mutex_);
  read_length_ = length;
  // A host that starts a read with nothing waiting has taken the input sent before. That, not the
  // copying of the last bytes, is what wait_until_read() waits for.
  all_read_ = is_empty(channel);
  if (all_read_) changed_.notify_all();
}

bool UsbDevice::is_live(Channel& channel) const {
  const std::lock_guard lock(mutex_);
  return std::count(live_channels_.begin(), live_channels_.end(), &channel) > 0;
}

bool UsbDevice::write(Channel& channel, Bytes report) {
  const platform::Guard guard(call_lock);
  // is_live() releases mutex_ on return, so the callback may itself call send().
  if (!is_live(channel) || report.size() != identity.report_lengths.output) return false;
  on_output(report);
  return true;
}

bool UsbDevice::read_feature(Channel& channel, MutableBytes report) {
  const platform::Guard guard(call_lock);
  return is_live(channel) && on_feature(report);
}

}  // namespace vexa::standin
