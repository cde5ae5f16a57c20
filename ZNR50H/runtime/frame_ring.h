// The queue between TouchAddFrame and the worker.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "common/wire.h"
#include "platform/sync.h"

namespace vexa::touch {

inline constexpr size_t max_packet_size = 8192;
inline constexpr size_t packet_head_size = 10;  // of a FramePacket, before its record

class FrameRing {
 public:
  // Empties the ring, restarts the time stamps, and accepts frames from now on.
  void open();
  // Refuses further frames. Those queued can still be taken.
  void close();

  // Stamps the packet with the time and queues its record. A full ring drops its oldest frame.
  // False if the ring is closed or the packet's lengths are impossible.
  bool enqueue_frame(MutableBytes packet);

  // Moves the oldest record into `buffer`, which holds max_packet_size bytes.
  std::optional<Bytes> take(MutableBytes buffer);

  // Returns when a frame has been queued, after wake(), or after the time-out.
  void wait(uint32_t timeout_ms) { queued_.wait(timeout_ms); }
  void wake() { queued_.set(); }

 private:
  static constexpr size_t capacity = 1024;

  struct Slot {
    uint32_t words;
    std::array<uint8_t, max_packet_size> record;
  };

  uint32_t time_stamp_us();
  void push(Bytes record);

  platform::Lock lock_;
  platform::Event queued_;
  std::unique_ptr<Slot[]> slots_;
  size_t oldest_ = 0;
  size_t count_ = 0;
  bool open_ = false;
  std::optional<int64_t> time_origin_;  // the counter at the first frame
};

}  // namespace vexa::touch
