// The MessageRing: everything that the receive thread reacts to arrives here. Any thread queues;
// only the receive thread takes.
#pragma once

#include "Tessell2/runtime/message.h"
#include "platform/sync.h"

namespace vexa::engine {

// The read index names the slot taken last, and the ring is full one message before the indices
// would meet: at most 126 messages wait.
struct MessageRing {
  static constexpr size_t slot_count = 128;

  platform::Lock lock;
  platform::Event ring_event;
  size_t write_index = 0;
  size_t read_index = slot_count - 1;
  std::array<EngineMessage, slot_count> slots;
};

void clear_ring(MessageRing& ring);
void wake_receive_thread(MessageRing& ring);

// Each returns 0, or -1 when the ring is full. A host command that no message can hold gives 1, a
// frame -1. All failures are logged.
int queue_response(MessageRing& ring, const EngineMessage& response);
int queue_host_command(MessageRing& ring, const HostCommand& command);
int queue_chip_frame(MessageRing& ring, uint16_t tag, uint16_t status, Bytes data);

// Whether an echo of the marker still waits.
bool holds_marker_echo(MessageRing& ring, Marker marker);

// Moves the oldest message into `buffer`. False if there is none.
bool take_message(MessageRing& ring, EngineMessage& buffer);

// Hands every record of every waiting message to `handler`, outside the ring's lock, and returns
// whether there was one. Does not wait.
template <typename RecordHandler>
bool dispatch_queued_messages(MessageRing& ring, EngineMessage& buffer, RecordHandler handler) {
  bool took_any = false;
  while (take_message(ring, buffer)) {
    took_any = true;
    for_each_record(buffer, handler);
  }
  return took_any;
}

}  // namespace vexa::engine
