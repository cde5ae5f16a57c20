// The analogue half of a chip: from the panel's nodes and the registers to raw samples.
//
// A driven line pushes charge through each of its nodes, and a sense channel adds up what arrives,
// with the sign that the drive sequence gives the line in that step. Decoded, a node shows
//
//   response x (cancellation - coupling + touch) + noise
//
// The response is 1 at the best TX and COR phases. The cancellation grows with the channel's
// offset, is largest at the best offset phase, and needs a waveform in the phase table. At the best
// settings it removes the whole coupling from a single scan, and half of it from a chip that runs
// free. Channel gains, the gain select and the cycle count change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "standins/chip/register_map.h"
#include "standins/panel/panel.h"

namespace vexa::standin {

// Counts of a sound node. The panel's baseline comes on top.
inline constexpr double nominal_coupling = 2400;
// What a bad pixel keeps of it: enough for the drive and sense tests, too little for the pixel
// test.
inline constexpr double bad_pixel_share = 0.7;

// The panel line that each channel of the chip is soldered to.
struct Wiring {
  static constexpr uint8_t unused = 255;
  std::vector<uint8_t> drive;
  std::vector<uint8_t> sense;
};

// Lines on ascending channels, around those that a VX3310 cannot use together.
Wiring plain_wiring(ChipKind kind, int rows, int cols);

// What sensor tuning is to find. The sample configurations hold the default values.
struct Optimum {
  // For each sense channel, 1 to 20: above that, a wrong offset phase costs a whole step.
  std::array<int, 36> offsets{8, 13, 9, 14, 10, 15, 11, 16, 12, 8, 13, 9, 14, 10, 15, 11, 16, 12,
                              8, 13, 9, 14, 10, 15, 11, 16, 12, 8, 13, 9, 14, 10, 15, 11, 16, 12};
  std::array<int, 4> tx_phases{5, 9, 14, 20};
  std::array<int, 4> cor_phases{31, 48, 66, 90};
  std::array<int, 4> split_cor_phases{22, 57, 75, 101};
  std::array<int, 2> offset_phases{-5, 6};  // for each half of the sense channels
  int split_offset_phase = 11;
};

// Panel lines, or -1 for none.
struct Defects {
  int open_drive_line = -1;
  int open_sense_line = -1;
  int bad_pixel_row = -1;
  int bad_pixel_col = -1;
};

struct FrontEnd {
  const RegisterMap& map;
  const int rows;
  const int cols;
  const Wiring wiring;
  Optimum optimum;
  Defects defects;
  std::vector<uint16_t> memory = std::vector<uint16_t>(0x10000);  // registers included
  std::array<int, 36> channel_offsets{};

  std::span<const uint16_t> words(uint16_t address, int count) const {
    return std::span(memory).subspan(address, count);
  }
  bool runs_free() const { return (memory[map.scan_mode] & 1) != 0; }
};

using Samples = std::vector<int16_t>;

// `steps` rows of one sample for each channel of the sense mask. The steps beyond the panel's rows
// drive nothing: the first of them is the reference row.
Samples measure_sequence(const FrontEnd& front_end, const Scan& scan,
                         std::span<const uint16_t> sense_mask, int steps);

// One row for each wired drive channel: the first step of the sequence, with only that channel on.
Samples measure_each_drive_line(const FrontEnd& front_end, const Scan& scan);

}  // namespace vexa::standin
