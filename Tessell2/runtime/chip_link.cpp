/*
 * Builds the packets for the board and takes in what comes back. A register read lends its buffer
 * to the shared RegisterRead, sends a request and sleeps until the delivering side fills the
 * buffer or a stop or time-out ends the wait. Frames go to the ring, either pushed by the board or
 * asked for by the interrupt thread. A stop sets its flags first and its events second, and the
 * waiting code relies on that order.
 */
#include "Tessell2/runtime/chip_link.h"

#include "Tessell2/runtime/callbacks.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"
#include "registers.h"

namespace vexa::engine {
namespace {

namespace packet_id {
enum : uint16_t {
  sync = 0x0020,
  register_read = 0x00D1,
  register_write = 0x00D2,
  panel_size = 0x00DA,
  row_map = 0x00DB,
  column_map = 0x00DC,
  panel_limits = 0x00DD,
  interrupt_mode_setup = 0x00DE,
  interrupt_read = 0x00F4,
  drive_test = 0x00F8,
  sense_test = 0x00F9,
  bridge_reset = 0xE9E9,
};
}  // namespace packet_id

constexpr size_t max_packet_size = 512;
constexpr size_t max_read_words = 512;
constexpr size_t max_reply_size = 8192;
constexpr uint32_t reply_timeout_ms = 2000;

using PacketBuffer = std::array<uint8_t, max_packet_size>;

// Lends `words` to the reply for a scope, however that is left.
class AwaitedReply {
 public:
  AwaitedReply(RegisterRead& read, std::span<uint16_t> words) : read_(read) {
    const platform::Guard guard(read_.lock);
    // A signal left by an earlier read or stop would otherwise end the new wait at once.
    read_.reply_event.reset();
    read_.in_progress = read_.awaited = true;
    read_.destination = words;
    read_.complete = false;
  }
  ~AwaitedReply() {
    // Delivery writes under the same lock, so once this has run a late reply can no longer touch
    // the caller's buffer.
    const platform::Guard guard(read_.lock);
    read_.in_progress = read_.awaited = false;
    read_.destination = {};
  }

  // True if the reply came in time, and was whole.
  bool wait() {
    // Waking proves nothing, since a stop sets the same event; `complete` decides.
    read_.reply_event.wait(reply_timeout_ms);
    const platform::Guard guard(read_.lock);
    return read_.complete;
  }

 private:
  RegisterRead& read_;
};

// A bus without a chip reads as all zeros or all ones.
bool chip_is_absent(uint16_t address, Words words) {
  if (address != reg::chip_id || words.empty()) return false;
  return low8(words[0]) == 0x00 || low8(words[0]) == 0xFF;
}

void send_channel_map(uint16_t id, Bytes map) {
  PacketBuffer buffer;
  WireWriter packet(buffer);
  packet.u16(id).u16(0).u16(0).u16(static_cast<uint16_t>(map.size())).bytes(map);
  send_packet(packet.written());
}

void interrupt_thread(ChipLink& link) {
  while (!link.stopping) {
    link.interrupt_event.wait();
    // Both flags are read again after the wait, because request_stop() wakes this thread through
    // the same event. A signal that comes while the engine is not running leads to no request.
    if (link.engine_running && !link.stopping) {
      send_packet({packet_id::interrupt_read, 1, link.interrupt_read_words});
    }
  }
}

void start_interrupt_thread(ChipLink& link) {
  // The reset goes before the look at `stopping`. A stop raises the flag before it sets the event,
  // so it is either seen below or signals after the reset.
  link.interrupt_event.reset();
  if (link.stopping) {
    link.interrupt_event.set();  // the reset may have swallowed the call to stop
  } else if (!link.interrupt_thread.started() &&
             !link.interrupt_thread.start([&link] { interrupt_thread(link); })) {
    log_error("Failed to start the interrupt thread");
  }
}

}  // namespace

int read_chip_registers(ChipLink& link, uint16_t address, std::span<uint16_t> words) {
  if (words.size() > max_read_words) return -1;
  RegisterRead& read = link.read;
  // Reads from other threads queue here, as there is one destination and one event for all.
  const platform::Guard turn(read.turn);
  // The lock lets its holder in again: this is a read from the send callback of another read.
  if (read.in_progress) return -1;

  // The read is registered before the request goes out, because the reply may arrive before
  // send_packet() returns.
  AwaitedReply reply(read, words);
  if (link.stopping) return -1;  // only now: awaiting has reset the event that a stop sets
  send_packet({packet_id::register_read, 2, address, static_cast<uint16_t>(words.size())});
  return reply.wait() && !chip_is_absent(address, words) ? 0 : -1;
}

int write_chip_registers(uint16_t address, Bytes data) {
  const auto word_count = static_cast<uint16_t>(data.size() / 2);
  PacketBuffer buffer;
  WireWriter packet(buffer);
  // The payload length counts the address and the word count too: 6 bytes of data are 3 words,
  // stated as 5. These four words take 8 of the 512 bytes, which leaves 504 for data.
  packet.u16(packet_id::register_write).u16(word_count + 2).u16(address).u16(word_count);
  packet.bytes(data);
  return packet.ok() ? send_packet(packet.written()) : -1;
}

void deliver_register_reply(ChipLink& link, Bytes payload) {
  RegisterRead& read = link.read;
  const platform::Guard guard(read.lock);
  if (!read.awaited || payload.size() > max_reply_size) return;
  WireReader reply(payload);
  reply.array(read.destination);
  read.complete = reply.ok();
  // Cleared for a short reply as well, so that the read fails at once instead of timing out, and a
  // second reply finds nobody waiting.
  read.awaited = false;
  read.reply_event.set();
}

void deliver_frame(ChipLink& link, Bytes payload) {
  if (!link.frame_header_mode) {
    queue_chip_frame(link.ring, 0, 0, payload);
    return;
  }
  WireReader frame(payload);
  // The head is three words: tag, status and the length of the data in bytes. A length beyond the
  // payload drops the frame.
  const uint16_t tag = frame.u16();
  const uint16_t status = frame.u16();
  const Bytes data = frame.bytes(frame.u16());
  if (frame.ok()) queue_chip_frame(link.ring, tag, status, data);
}

void send_setup_packets(int rows, int cols, const RowMap& row_map, const ColumnMap& col_map) {
  send_sync_packet();
  if constexpr (variant::sends_panel_limits) {
    send_packet({packet_id::panel_limits, 0, max_rows, max_cols});
  }
  send_packet({packet_id::panel_size, 0, low16(rows), low16(cols)});
  send_channel_map(packet_id::row_map, Bytes(row_map).first(rows));
  send_channel_map(packet_id::column_map, Bytes(col_map).first(cols));
}

int send_sync_packet() { return send_packet({packet_id::sync, 3, 0, 0, 0}); }

int send_bridge_reset() { return send_packet({packet_id::bridge_reset}); }

int start_interrupt_mode(ChipLink& link, Words words) {
  constexpr uint16_t stated_word_count = 16;
  constexpr size_t frame_length_word = 4;  // in bytes
  // The length is halved into words, so 2600 bytes become 1300. With four words or fewer it is 0,
  // and no thread is started below.
  link.interrupt_read_words = words.size() > frame_length_word ? words[frame_length_word] / 2 : 0;

  PacketBuffer buffer;
  WireWriter packet(buffer);
  packet.u16(packet_id::interrupt_mode_setup).u16(stated_word_count).array(words);
  const int result = send_packet(packet.written());

  // A result of 0 selects frames with a head. Any other selects the interrupt thread, and is still
  // returned to the caller.
  link.frame_header_mode = result == 0;
  if (result != 0 && link.interrupt_read_words != 0) {
    send_sync_packet();
    start_interrupt_thread(link);
  }
  return result;
}

int send_drive_test_packet(const ChipLink& link, uint16_t enable_register) {
  if (!link.engine_running) return -1;
  send_packet({packet_id::drive_test, 3, enable_register, variant::drive_mask_words,
               variant::drive_mask_bits_per_word});
  return 0;
}

int send_sense_test_packet(const ChipLink& link, uint16_t enable_register, const SenseGroup& even,
                           const SenseGroup& odd) {
  if (!link.engine_running) return -1;
  PacketBuffer buffer;
  WireWriter packet(buffer);
  // The 4 are the register, the mask length and the two sample counts. With masks of 4 words the
  // payload is 12 words.
  packet.u16(packet_id::sense_test).u16(4 + 2 * variant::sense_mask_words);
  packet.u16(enable_register).u16(variant::sense_mask_words);
  packet.array(Words(even.mask)).array(Words(odd.mask));
  packet.u16(even.sample_count).u16(odd.sample_count);
  send_packet(packet.written());
  return 0;
}

void request_stop(ChipLink& link) {
  link.stopping = true;
  link.engine_running = false;
  wake_receive_thread(link.ring);
  link.interrupt_event.set();
  // Ends a waiting read early; as its reply is not complete, it returns -1.
  link.read.reply_event.set();
  link.stop_event.set();
}

void clear_stop(ChipLink& link) {
  // The events for replies and interrupts are not reset here, since AwaitedReply and
  // start_interrupt_thread() do that before they wait.
  link.ring.ring_event.reset();
  link.stop_event.reset();
  link.stopping = false;
}

}  // namespace vexa::engine
