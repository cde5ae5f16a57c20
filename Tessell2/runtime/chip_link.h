// The engine's end of the line to the chip: register packets and their replies, frames, and the
// two ways in which the board delivers those.
#pragma once

#include <atomic>

#include "Tessell2/runtime/ring.h"
#include "platform/thread.h"

namespace vexa::engine {

// The one register read that may wait at a time.
struct RegisterRead {
  platform::Lock turn;  // held by the reader, from its request to the reply
  bool in_progress = false;
  platform::Event reply_event;

  platform::Lock lock;  // guards the rest
  bool awaited = false;
  std::span<uint16_t> destination;
  bool complete = false;
};

struct ChipLink {
  MessageRing ring;
  RegisterRead read;

  // From a chip-ready signal to the next bring-up. Frames are taken, and commands queued, only
  // then.
  std::atomic<bool> engine_running = false;
  // Tells the engine's threads to end.
  std::atomic<bool> stopping = false;
  platform::Event stop_event;

  // The board fetches frames by itself and puts a head on each. Otherwise it announces them, and
  // the interrupt thread asks for each.
  std::atomic<bool> frame_header_mode = false;
  std::atomic<uint16_t> interrupt_read_words = 0;
  platform::Event interrupt_event;
  platform::Thread interrupt_thread;
};

// Waits up to two seconds for the reply. 0 or -1.
int read_chip_registers(ChipLink& link, uint16_t address, std::span<uint16_t> words);
// The result of the send callback, or -1 for more than 504 bytes.
int write_chip_registers(uint16_t address, Bytes data);

// Hands the payload of a RegisterReadReply to the read that awaits it, if there is one.
void deliver_register_reply(ChipLink& link, Bytes payload);
// Queues the payload of a frame packet, unless it is malformed.
void deliver_frame(ChipLink& link, Bytes payload);

// Tells the board the panel's size and its channel maps.
void send_setup_packets(int rows, int cols, const RowMap& row_map, const ColumnMap& col_map);

int send_sync_packet();
int send_bridge_reset();
int start_interrupt_mode(ChipLink& link, Words words);

// One of the two groups of sense channels that the sense test measures in turn.
struct SenseGroup {
  std::array<uint16_t, variant::sense_mask_words> mask{};
  uint16_t sample_count = 0;
};

// Each starts its test in the board, or ends it when `enable_register` is 0. -1 unless the engine
// is running.
int send_drive_test_packet(const ChipLink& link, uint16_t enable_register);
int send_sense_test_packet(const ChipLink& link, uint16_t enable_register, const SenseGroup& even,
                           const SenseGroup& odd);

// Tells the threads to end, and cuts their waits short.
void request_stop(ChipLink& link);
// Takes that back, once they have ended.
void clear_stop(ChipLink& link);

}  // namespace vexa::engine
