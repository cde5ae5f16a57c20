// A board's USB side. The board is at one end; at the other, posix/ or windows/ makes it look like
// a device to Bridge.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/hid.h"
#include "platform/sync.h"

namespace vexa::standin {

// One open handle: a stream of input reports toward the host. Each system has its own.
struct Channel;
void push(Channel& channel, Bytes input);
bool is_empty(Channel& channel);
// Fails the read in progress and all later ones.
void sever(Channel& channel);

struct UsbIdentity {
  bool is_hid = false;  // else it is of the board's interface class
  std::string instance_id;
  platform::HidAttributes attributes;
  std::optional<std::u16string> serial_number;
  platform::HidReportLengths report_lengths;
};

class UsbDevice : public std::enable_shared_from_this<UsbDevice> {
 public:
  explicit UsbDevice(UsbIdentity device_identity);

  // The devices that are plugged in, oldest first.
  static std::vector<platform::DeviceInterface> list(platform::InterfaceClass interface_class);
  static std::shared_ptr<UsbDevice> find(const std::string& path);

  const UsbIdentity identity;

  // ---- The board's end ----
  // Held during the two calls, which are made only while the device is plugged in.
  platform::Lock call_lock;
  std::function<void(Bytes report)> on_output;
  std::function<bool(MutableBytes report)> on_feature;

  void set_plugged(bool plugged);
  void set_stalled(bool stalled);
  void send(Bytes input);
  bool wait_until_read(uint32_t timeout_ms);
  size_t read_length() const;
  size_t open_handles() const;

  // ---- The host's end ----
  void open(Channel& channel);
  void close(Channel& channel);
  void begin_read(Channel& channel, size_t length);
  bool stalled() const;
  // False if the device has been unplugged since the channel was opened.
  bool write(Channel& channel, Bytes report);
  bool read_feature(Channel& channel, MutableBytes report);

 private:
  bool is_live(Channel& channel) const;

  const std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Channel*> live_channels_;
  size_t open_handles_ = 0;
  size_t read_length_ = 0;
  bool plugged_ = false;
  bool stalled_ = false;
  bool all_read_ = false;
};

}  // namespace vexa::standin
