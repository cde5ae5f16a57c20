// The data sheets of the three chips that the engines drive. Addresses count 16-bit words.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::standin {

enum class ChipKind { vx3310, vx3330, nr50 };

// A register of one bit for each channel. The last word takes all the channels that are left.
struct EnableRegister {
  uint16_t address;
  int words;
  int bits_per_word;
};

// Two bits for each drive channel and step. A step's last word holds the lowest channels.
struct SequenceMemory {
  uint16_t address;
  int words_per_step;
  int unused_slots;   // below channel 0
  int positive_code;  // 1 or 2, and the other one is negative; 0 and 3 do not drive
};

// Two registers, for an address and a value, behind which the sense channels lie in banks.
struct ChannelPort {
  uint16_t address;
  int channels_per_bank;
  int first_bank;
  uint16_t all_channels;
};

// Four registers, each for one group of channels.
struct GroupRegisters {
  uint16_t address;
  std::array<int, 4> group_ends;
};

struct Microcontroller {
  uint16_t program;
  int program_words;
  uint16_t task;
  uint16_t power;
  uint16_t result;
};

// An address of 0 marks what a chip does not have.
struct RegisterMap {
  uint16_t chip_id;
  int drive_channels;
  int sense_channels;
  bool sorts_samples_by_line;  // or else by sense channel
  int dco_divisor;             // a count of 2048 is this frequency, in 0.1 kHz

  uint16_t identity;
  uint16_t control;
  uint16_t power_mode;
  uint16_t idle_power_mode;  // a value of power_mode
  uint16_t wake_thresholds;  // positive, then negative
  uint16_t reference_frame;
  uint16_t frame_period;
  uint16_t scan_mode;
  uint16_t run_control;

  uint16_t dco_control;
  uint16_t dco_count;
  uint16_t afe_control;
  uint16_t calibration_words;

  EnableRegister drive_enable;
  EnableRegister sense_enable;
  SequenceMemory sequence;
  ChannelPort channel_port;
  GroupRegisters tx_phases;
  GroupRegisters cor_phases;
  uint16_t phase_table;
  uint16_t split_control;
  uint16_t split_phase;
  Microcontroller microcontroller;
};

const RegisterMap& register_map(ChipKind kind);

}  // namespace vexa::standin
