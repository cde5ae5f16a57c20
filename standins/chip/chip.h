// A VX3310, VX3330 or NR50 on its panel, with the board's share of the engine packets: frame heads,
// read requests and the drive and sense tests. It has no thread and no clock: its owner hands it
// each engine packet, and lets it scan whenever a frame is due. Any thread may use it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "common/wire.h"
#include "platform/sync.h"
#include "standins/chip/front_end.h"
#include "standins/chip/register_map.h"
#include "standins/panel/panel.h"

namespace vexa::standin {

// Toward the engine: a 16-bit id, the payload's length in bytes, the payload.
using ChipPacket = std::vector<uint8_t>;

inline constexpr uint16_t frame_packet_id = 0x0800;
inline constexpr uint16_t register_reply_id = 0x01D1;
inline constexpr uint16_t frame_ready_id = 0x01D6;  // goes to Tessell_Interrupt

struct Faults {
  bool mute = false;  // no replies and no frames
  bool short_replies = false;
  std::optional<uint16_t> chip_id;
  // A write that covers this address is refused whole.
  std::optional<uint16_t> unwritable;
  // How many of the next calibrations fail.
  int low_dco_failures = 0;
  int high_dco_failures = 0;
  int afe_failures = 0;
};

struct RegisterWrite {
  uint16_t address = 0;
  std::vector<uint16_t> words;

  bool operator==(const RegisterWrite&) const = default;
};

class Chip {
 public:
  static constexpr int dco_count_min = 12000;
  static constexpr int dco_count_max = 26000;
  static constexpr size_t write_log_limit = 4096;

  struct Answer {
    bool accepted = true;
    ChipPacket reply;  // empty if there is none
  };

  Chip(ChipKind kind, Panel& panel);
  Chip(ChipKind kind, Panel& panel, Wiring wiring);

  Answer receive(Bytes engine_packet);

  // Lets one frame period pass. Once the chip has received an interrupt-mode set-up, the result is
  // the frame with its head; until then it is the frame-ready notice, and the frame answers the
  // read request. The result is empty when the chip is stopped, or idle and untouched. With its
  // scan mode at 0, as in tuning and in the noise scan, it scans once for each start.
  ChipPacket scan();

  void set_faults(const Faults& faults);
  void set_defects(const Defects& defects);
  void set_optimum(const Optimum& optimum);
  // Whether the display's HSYNC reaches the chip. Frames say so while the HSYNC test runs.
  void set_hsync(bool present);
  // Frames carry the reset bit from now on, until the engine acknowledges it.
  void signal_reset();

  const RegisterMap& map() const { return front_end_.map; }
  uint16_t word(uint16_t address) const;
  std::vector<uint16_t> words(uint16_t address, int count) const;
  int channel_offset(int sense_channel) const;
  bool scanning() const;
  bool idle() const;
  // In 0.1 kHz, from the DCO word: within 2 of what the engine asked for.
  int frequency() const;
  // The writes since the last call, or the newest write_log_limit of them.
  std::vector<RegisterWrite> take_writes();

 private:
  enum class Test { none, drive, sense };

  ChipPacket read_registers(WireReader& request) const;
  bool write_registers(WireReader& request);
  void write_register(uint16_t address, uint16_t value);
  void write_channel_setting(uint16_t setting, uint16_t value);
  void calibrate(uint16_t control);
  void run_microcontroller();
  void set_drive_test(WireReader& request);
  void set_sense_test(WireReader& request);
  void end_test();

  Samples measure(const Scan& scan) const;
  bool passes_wake_thresholds() const;
  uint16_t frame_status() const;
  ChipPacket frame_packet(size_t requested_words);

  mutable platform::Lock lock_;
  Panel& panel_;
  FrontEnd front_end_;
  Faults faults_;
  bool hsync_present_ = false;
  bool reset_signalled_ = false;
  bool scanning_ = false;
  Test test_ = Test::none;
  std::array<std::vector<uint16_t>, 2> sense_test_masks_;
  std::optional<size_t> headed_frame_words_;
  uint16_t frame_tag_ = 0;
  Samples frame_;
  std::deque<RegisterWrite> writes_;
};

}  // namespace vexa::standin
