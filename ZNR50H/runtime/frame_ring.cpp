/*
 * Copies records from the caller's packets into a fixed ring of slots and hands them back in the
 * order they came. Both ends copy under one lock, so neither side ever holds a pointer into a slot
 * that the other may overwrite. Nothing is accepted until open() has allocated the slots.
 */
#include "ZNR50H/runtime/frame_ring.h"

#include <algorithm>

#include "common/fixed_point.h"
#include "platform/clock.h"

namespace vexa::touch {
namespace {

constexpr size_t record_length_offset = 18;
constexpr size_t time_stamp_offset = 42;  // in the geometry sub-record, with which records begin

}  // namespace

void FrameRing::open() {
  const platform::Guard guard(lock_);
  if (!slots_) slots_ = std::make_unique<Slot[]>(capacity);
  oldest_ = 0;
  count_ = 0;
  // The next frame sets the origin again, and so is stamped 0.
  time_origin_.reset();
  open_ = true;
}

void FrameRing::close() {
  const platform::Guard guard(lock_);
  open_ = false;
}

bool FrameRing::enqueue_frame(MutableBytes packet) {
  {
    const platform::Guard guard(lock_);
    if (!open_) return false;
    WireWriter(packet).seek(time_stamp_offset).u32(time_stamp_us());

    WireReader reader(packet);
    const uint32_t length = reader.seek(record_length_offset).u32();
    const Bytes record = reader.seek(packet_head_size).bytes(length);
    if (!reader.ok() || packet.size() > max_packet_size) return false;
    push(record);
  }
  // After the lock is released, so that the woken thread does not at once wait for it.
  wake();
  return true;
}

std::optional<Bytes> FrameRing::take(MutableBytes buffer) {
  const platform::Guard guard(lock_);
  if (count_ == 0) return std::nullopt;
  const Slot& slot = slots_[oldest_];
  oldest_ = (oldest_ + 1) % capacity;
  --count_;
  return WireWriter(buffer).bytes(Bytes(slot.record).first(slot.words * 2)).written();
}

// Whole seconds go separately, so that the product cannot overflow however long the library runs.
uint32_t FrameRing::time_stamp_us() {
  constexpr int64_t us_per_second = 1'000'000;
  const int64_t now = platform::performance_counter();
  if (!time_origin_) time_origin_ = now;
  const int64_t elapsed = now - *time_origin_;
  const int64_t frequency = platform::performance_frequency();
  return low32(elapsed / frequency * us_per_second +
               elapsed % frequency * us_per_second / frequency);
}

// In a full ring the free place is the oldest slot. With oldest_ 5 and 1024 queued, slot 5 is
// overwritten and oldest_ becomes 6.
void FrameRing::push(Bytes record) {
  Slot& slot = slots_[(oldest_ + count_) % capacity];
  slot.words = record.size() / 2;
  std::copy(record.begin(), record.end(), slot.record.begin());
  if (count_ == capacity) {
    oldest_ = (oldest_ + 1) % capacity;
  } else {
    ++count_;
  }
}

}  // namespace vexa::touch
