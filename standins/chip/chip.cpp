/*
 * Plays a chip that measures a panel of drive and sense lines. receive() carries out the engine's
 * packets, and scan() measures the panel into frame_ and returns a packet, or an empty one if
 * there is nothing to tell. Registers are plain memory, but write_register() also starts what some
 * addresses stand for, such as scanning or calibration. A test replaces the normal frame until it
 * ends. Methods call each other with lock_ held, so one thread must be able to take it repeatedly.
 */
#include "standins/chip/chip.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "common/fixed_point.h"

namespace vexa::standin {
namespace {

enum EnginePacketId : uint16_t {
  register_read = 0x00D1,
  register_write = 0x00D2,
  interrupt_mode_setup = 0x00DE,
  frame_read = 0x00F4,
  drive_test = 0x00F8,
  sense_test = 0x00F9,
};

constexpr size_t frame_length_offset = 12;  // in the interrupt-mode set-up
constexpr size_t longest_read_words = 4096;
constexpr int noise_scan_steps = 16;
constexpr int calibration_word_count = 20;

constexpr uint16_t status_reset = 0x8000;  // in a frame head; cleared through the control register
constexpr uint16_t status_hsync = 0x2000;
constexpr uint16_t scan_mode_hsync = 0x0008;
// Written, they start a calibration. They read as 0 once it has succeeded.
constexpr uint16_t afe_measure_dco = 0x0001;
constexpr uint16_t afe_calibrate = 0x0002;
constexpr uint16_t channel_offset_mask = 0x1F;
constexpr uint16_t gsm_task = 0x1F;

constexpr int dco_codes = 512;
constexpr int dco_count_span = Chip::dco_count_max - Chip::dco_count_min;
// Bits 3 to 11 hold the code and bits 0 to 2 the prescaler: 0x0FFA is code 511 with prescaler 2.
constexpr int dco_code(uint16_t word) { return word >> 3 & (dco_codes - 1); }
constexpr int dco_prescaler(uint16_t word) { return word & 7; }

ChipPacket make_packet(uint16_t id, std::initializer_list<uint16_t> head, Bytes data = {}) {
  // The length leaves out the four bytes of ID and length: three head words and 100 bytes of data
  // give a length of 106 in a packet of 110 bytes.
  const size_t length = 2 * head.size() + data.size();
  ChipPacket packet(4 + length);
  WireWriter writer(packet);
  writer.u16(id).u16(low16(length));
  for (const uint16_t word : head) writer.u16(word);
  writer.bytes(data);
  return packet;
}

// Counts a planned failure down and tells whether there was one: from 2 it returns true, true,
// then false. The first test keeps the count from going below 0.
bool use_up(int& failures) { return failures > 0 && failures-- > 0; }

}  // namespace

Chip::Chip(ChipKind kind, Panel& panel)
    : Chip(kind, panel, plain_wiring(kind, panel.rows(), panel.cols())) {}

Chip::Chip(ChipKind kind, Panel& panel, Wiring wiring)
    : panel_(panel),
      front_end_{register_map(kind), panel.rows(), panel.cols(), std::move(wiring)} {}

Chip::Answer Chip::receive(Bytes engine_packet) {
  const platform::Guard guard(lock_);
  WireReader request(engine_packet);
  const uint16_t id = request.u16();
  request.skip(2);

  Answer answer;
  switch (id) {
    case register_read: answer.reply = read_registers(request); break;
    case register_write: answer.accepted = write_registers(request); break;
    case interrupt_mode_setup:
      // The length comes in bytes. Once it is set, scan() sends whole frames with a head instead
      // of announcing them.
      headed_frame_words_ = request.seek(frame_length_offset).u16() / 2;
      break;
    case frame_read: answer.reply = frame_packet(request.u16()); break;
    case drive_test: set_drive_test(request); break;
    case sense_test: set_sense_test(request); break;
    default: break;
  }
  // A mute chip still carries out the packet, and accepted keeps its value; just the reply is
  // dropped.
  if (faults_.mute) answer.reply.clear();
  return answer;
}

ChipPacket Chip::read_registers(WireReader& request) const {
  const uint16_t address = request.u16();
  const uint16_t count = request.u16();
  if (count == 0 || count > longest_read_words) return {};
  const std::vector<uint16_t> data = words(address, faults_.short_replies ? count - 1 : count);
  return make_packet(register_reply_id, {}, wire_bytes(std::span(data)));
}

bool Chip::write_registers(WireReader& request) {
  RegisterWrite write{request.u16()};
  write.words.resize(request.u16());
  request.array(std::span(write.words));
  if (!request.ok()) return false;
  // The difference wraps to 16 bits, so one comparison covers both ends. With 0x0105 unwritable,
  // eight words from 0x0100 are refused (5 < 8), while a write from 0x0106 gives 0xFFFF and
  // passes. The check precedes the first store, so a refused write changes nothing.
  if (faults_.unwritable && low16(*faults_.unwritable - write.address) < write.words.size()) {
    return false;
  }

  uint16_t address = write.address;
  for (const uint16_t value : write.words) write_register(address++, value);
  if (writes_.size() == write_log_limit) writes_.pop_front();
  writes_.push_back(std::move(write));
  return true;
}

void Chip::write_register(uint16_t address, uint16_t value) {
  // Stored first, as the handlers below read memory back, and calibrate() clears bits in this very
  // register.
  front_end_.memory[address] = value;
  if (address == map().run_control) {
    scanning_ = value != 0;
    if (!scanning_) test_ = Test::none;
  } else if (address == map().control) {
    if (value & status_reset) reset_signalled_ = false;
  } else if (address == map().afe_control) {
    calibrate(value);
  } else if (address == map().channel_port.address + 1) {
    // The port is a pair of registers: the first names the setting, and writing the second applies
    // the value. One packet can carry both, because its words are written in rising order.
    write_channel_setting(word(map().channel_port.address), value);
  } else if (address != 0 && address == map().microcontroller.power && value != 0) {
    run_microcontroller();
  }
}

void Chip::write_channel_setting(uint16_t setting, uint16_t value) {
  const ChannelPort& port = map().channel_port;
  for (int channel = 0; channel < map().sense_channels; ++channel) {
    const int bank = port.first_bank + channel / port.channels_per_bank;
    // With 16 channels to a bank and a first bank of 2, say, channel 17 is the second of bank 3
    // and answers to 3 * 64 + 2 * 4 = 200.
    const int own = bank * 64 + (channel % port.channels_per_bank + 1) * 4;
    if (setting == own || setting == port.all_channels) {
      front_end_.channel_offsets[channel] = value & channel_offset_mask;
    }
  }
}

void Chip::calibrate(uint16_t control) {
  std::vector<uint16_t>& memory = front_end_.memory;
  if (control & afe_measure_dco) {
    const int code = dco_code(memory[map().dco_control]);
    // Runs from half of dco_count_min at code 0 to half of dco_count_max at code 511.
    memory[map().dco_count] = low16((dco_count_min + dco_count_span * code / (dco_codes - 1)) / 2);
    if (!use_up(code == 0 ? faults_.low_dco_failures : faults_.high_dco_failures)) {
      // write_register() has just stored the bit as set, so the exclusive or clears it. On a
      // planned failure it stays set.
      memory[map().afe_control] ^= afe_measure_dco;
    }
  }
  if ((control & afe_calibrate) && !use_up(faults_.afe_failures)) {
    std::iota(&memory[map().calibration_words],
              &memory[map().calibration_words + calibration_word_count], uint16_t{0x0C00});
    memory[map().afe_control] ^= afe_calibrate;
  }
}

// The result of the GSM test is the 16-bit sum of the program, which shows what was running.
void Chip::run_microcontroller() {
  const Microcontroller& controller = map().microcontroller;
  // Task and program must be in place before the power register is written; for another task the
  // result stays as it was.
  if (word(controller.task) != gsm_task) return;
  const auto program = front_end_.words(controller.program, controller.program_words);
  front_end_.memory[controller.result] = low16(std::accumulate(program.begin(), program.end(), 0));
}

// A test packet that does not describe this chip's register is ignored. The board repeats a test
// until a packet without a register, or a stop of the chip, ends it.
void Chip::set_drive_test(WireReader& request) {
  const EnableRegister& enable = map().drive_enable;
  const uint16_t address = request.u16();
  if (request.u16() != enable.words || request.u16() != enable.bits_per_word) return;
  if (address == 0) end_test();
  if (address == enable.address) test_ = Test::drive;
}

void Chip::set_sense_test(WireReader& request) {
  const EnableRegister& enable = map().sense_enable;
  const uint16_t address = request.u16();
  if (request.u16() != enable.words) return;
  for (std::vector<uint16_t>& mask : sense_test_masks_) {
    mask.resize(enable.words);
    request.array(std::span(mask));
  }
  if (address == 0) end_test();
  if (address == enable.address) test_ = Test::sense;
}

// The board has started the next scan by then.
void Chip::end_test() {
  test_ = Test::none;
  scanning_ = true;
}

ChipPacket Chip::scan() {
  const platform::Guard guard(lock_);
  if (!scanning() || faults_.mute) return {};
  // If the front end does not run free, this scan is the last until scanning is started again. A
  // test goes on regardless, as scanning() also looks at test_.
  scanning_ = scanning_ && front_end_.runs_free();
  frame_ = measure(panel_.scan(frequency()));
  // An idle chip keeps quiet about a frame without enough change, unless it still has a reset to
  // report. The frame has been measured by now and can be read all the same.
  if (idle() && !passes_wake_thresholds() && !reset_signalled_) return {};
  if (headed_frame_words_) return frame_packet(*headed_frame_words_);
  return make_packet(frame_ready_id, {1});
}

Samples Chip::measure(const Scan& scan) const {
  if (test_ == Test::drive) return measure_each_drive_line(front_end_, scan);
  if (test_ == Test::sense) {
    Samples both = measure_sequence(front_end_, scan, sense_test_masks_[0], panel_.rows());
    const Samples odd = measure_sequence(front_end_, scan, sense_test_masks_[1], panel_.rows());
    both.insert(both.end(), odd.begin(), odd.end());
    return both;
  }
  const EnableRegister& enable = map().sense_enable;
  // At least 16 steps, and otherwise one more than there are rows: 10 rows give 16, 30 rows give
  // 31.
  return measure_sequence(front_end_, scan, front_end_.words(enable.address, enable.words),
                          std::max(panel_.rows() + 1, noise_scan_steps));
}

bool Chip::passes_wake_thresholds() const {
  const int positive = wrap16(word(map().wake_thresholds));
  const int negative = wrap16(word(map().wake_thresholds + 1));
  const size_t driven = std::min<size_t>(frame_.size(), panel_.rows() * panel_.cols());
  for (size_t i = 0; i < driven; ++i) {
    const int change = frame_[i] - wrap16(front_end_.memory[map().reference_frame + i]);
    // A change equal to a threshold does not wake the chip: with 50 and -50, it takes 51 or -51.
    if (change > positive || change < negative) return true;
  }
  return false;
}

uint16_t Chip::frame_status() const {
  const bool saw_hsync = hsync_present_ && (word(map().scan_mode) & scan_mode_hsync);
  return (reset_signalled_ ? status_reset : 0) | (saw_hsync ? status_hsync : 0);
}

// The board puts test frames together itself, and knows their length.
ChipPacket Chip::frame_packet(size_t requested_words) {
  if (test_ == Test::none) frame_.resize(std::min(requested_words, longest_read_words));
  const Bytes data = wire_bytes(std::span(frame_));
  // Without the interrupt-mode set-up a frame is bare data. With it, three words go ahead: a
  // running tag, the status and the data's size in bytes.
  if (!headed_frame_words_) return make_packet(frame_packet_id, {}, data);
  return make_packet(frame_packet_id, {frame_tag_++, frame_status(), low16(data.size())}, data);
}

void Chip::set_faults(const Faults& faults) {
  const platform::Guard guard(lock_);
  faults_ = faults;
}

void Chip::set_defects(const Defects& defects) {
  const platform::Guard guard(lock_);
  front_end_.defects = defects;
}

void Chip::set_optimum(const Optimum& optimum) {
  const platform::Guard guard(lock_);
  front_end_.optimum = optimum;
}

void Chip::set_hsync(bool present) {
  const platform::Guard guard(lock_);
  hsync_present_ = present;
}

void Chip::signal_reset() {
  const platform::Guard guard(lock_);
  reset_signalled_ = true;
}

uint16_t Chip::word(uint16_t address) const {
  const platform::Guard guard(lock_);
  // The identity does not come from memory, so writing to it does not change what is read. words()
  // goes through here and behaves alike.
  if (address == map().identity) return faults_.chip_id.value_or(map().chip_id);
  return front_end_.memory[address];
}

std::vector<uint16_t> Chip::words(uint16_t address, int count) const {
  const platform::Guard guard(lock_);
  std::vector<uint16_t> values(count);
  for (uint16_t& value : values) value = word(address++);
  return values;
}

int Chip::channel_offset(int sense_channel) const {
  const platform::Guard guard(lock_);
  return front_end_.channel_offsets.at(sense_channel);
}

bool Chip::scanning() const {
  const platform::Guard guard(lock_);
  return scanning_ || test_ != Test::none;
}

bool Chip::idle() const { return word(map().power_mode) == map().idle_power_mode; }

// The middle of the range of counts that the code stands for.
int Chip::frequency() const {
  const uint16_t control = word(map().dco_control);
  const int count = dco_count_min + dco_count_span * (2 * dco_code(control) + 1) / (2 * dco_codes);
  const int divisor = 2048 << dco_prescaler(control);
  // Adding half the divisor rounds to the nearest whole number; prescaler 2, for example, makes
  // the divisor 2048 * 4 = 8192.
  return (count * map().dco_divisor + divisor / 2) / divisor;
}

std::vector<RegisterWrite> Chip::take_writes() {
  const platform::Guard guard(lock_);
  // Emptied as it is read, so each write is handed out once; beyond write_log_limit the oldest
  // have already been dropped.
  const std::deque<RegisterWrite> writes = std::exchange(writes_, {});
  return {writes.begin(), writes.end()};
}

}  // namespace vexa::standin
