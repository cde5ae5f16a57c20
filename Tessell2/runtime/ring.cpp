/*
 * Passes messages to the receive thread through a fixed ring of slots. The queue functions fill
 * the slot at the write index under the ring's lock, and moving that index is what makes the
 * message visible. The event is set after the lock is released. take_message advances the read
 * index and copies that slot into the caller's buffer, so records are handled without the lock.
 */
#include "Tessell2/runtime/ring.h"

#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

constexpr int response_attempts = 5;

enum class Queued { yes, ring_full, too_large };

constexpr size_t after(size_t index) { return (index + 1) % MessageRing::slot_count; }

// Lets `fill` write the next slot in place. Nothing is logged under the lock.
template <typename Fill>
Queued queue_message(MessageRing& ring, Fill fill) {
  Queued outcome = Queued::ring_full;
  {
    const platform::Guard guard(ring.lock);
    // From a cleared ring, with write 0 and read 127, the 126th message moves write to 126.
    // after(126) is 127, the read index, so the next message is refused.
    if (after(ring.write_index) != ring.read_index) {
      EngineMessage& slot = ring.slots[ring.write_index];
      fill(slot);
      outcome = slot.failed ? Queued::too_large : Queued::yes;
      // A failed message stays invisible: the index does not move, and the next call fills the
      // same slot again.
      if (outcome == Queued::yes) ring.write_index = after(ring.write_index);
    }
  }
  if (outcome == Queued::yes) wake_receive_thread(ring);
  if (outcome == Queued::ring_full) log_error("Buffer FULL!!");
  return outcome;
}

// Frames and host commands are both three words and their data.
Queued queue_record(MessageRing& ring, RecordType type, const std::array<uint16_t, 3>& head,
                    Bytes data) {
  return queue_message(ring, [&](EngineMessage& slot) {
    clear_message(slot);
    uint16_t* payload =
        message_add_record(slot, static_cast<uint16_t>(type), sizeof head + data.size());
    // Without room nothing is copied, and queue_message learns of it only through slot.failed.
    if (!payload) return;
    payload = std::copy(head.begin(), head.end(), payload);
    std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(payload));
  });
}

}  // namespace

// Drops whatever waits without touching the slots. after(127) is 0, the write index, which is how
// take_message recognises an empty ring.
void clear_ring(MessageRing& ring) {
  const platform::Guard guard(ring.lock);
  ring.write_index = 0;
  ring.read_index = MessageRing::slot_count - 1;
}

void wake_receive_thread(MessageRing& ring) { ring.ring_event.set(); }

// As the copy clears the failed flag, only a full ring can make an attempt fail.
int queue_response(MessageRing& ring, const EngineMessage& response) {
  const auto copy = [&](EngineMessage& slot) {
    copy_message(slot, response);
    slot.failed = false;  // the answers that did fit are still wanted
  };
  for (int attempt = 0; attempt < response_attempts; ++attempt) {
    if (queue_message(ring, copy) == Queued::yes) return 0;
  }
  return -1;
}

int queue_host_command(MessageRing& ring, const HostCommand& command) {
  const auto count = static_cast<uint16_t>(command.words.size());
  // The first word counts the bytes after it: for three command words it is 10, two each for the
  // id and the count and six for the words.
  const Queued outcome = queue_record(ring, RecordType::host_command,
                                      {static_cast<uint16_t>(2 * count + 4), command.id, count},
                                      wire_bytes(command.words));
  if (outcome != Queued::too_large) return outcome == Queued::yes ? 0 : -1;
  log_error("failed to add message");
  return 1;
}

int queue_chip_frame(MessageRing& ring, uint16_t tag, uint16_t status, Bytes data) {
  const Queued outcome = queue_record(ring, RecordType::queued_frame,
                                      {tag, static_cast<uint16_t>(data.size()), status}, data);
  if (outcome == Queued::too_large) log_error("can't add data to async IRQ buffer 1");
  return outcome == Queued::yes ? 0 : -1;
}

// Starts behind the read index, so the message taken last, which may still be in handling, does
// not count. Nothing is removed.
bool holds_marker_echo(MessageRing& ring, Marker marker) {
  const platform::Guard guard(ring.lock);
  bool found = false;
  for (size_t index = after(ring.read_index); index != ring.write_index; index = after(index)) {
    for_each_record(ring.slots[index],
                    [&](const EngineRecord& record) { found |= is_marker_echo(record, marker); });
  }
  return found;
}

bool take_message(MessageRing& ring, EngineMessage& buffer) {
  const platform::Guard guard(ring.lock);
  if (after(ring.read_index) == ring.write_index) return false;
  ring.read_index = after(ring.read_index);
  copy_message(buffer, ring.slots[ring.read_index]);
  return true;
}

}  // namespace vexa::engine
