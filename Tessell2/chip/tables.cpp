#include "Tessell2/chip/tables.h"

#include <cstdlib>

#include "common/fixed_point.h"
#include "registers.h"

namespace vexa::engine {
namespace {

constexpr int phase_steps = std::tuple_size_v<PhaseTable>;
constexpr int waveform_middle = 128;
constexpr std::array<uint8_t, phase_steps> base_waveform{
    195, 173, 150, 128, 105, 83,  60,  43,  28,  15,  10,  8,   10,  15,  28,  43,
    60,  83,  105, 128, 150, 173, 195, 213, 228, 240, 245, 248, 245, 240, 228, 213};

uint8_t waveform_sample(int step, int rotation, int gain) {
  const int base = base_waveform[(step - rotation + phase_steps) % phase_steps];
  return low8(waveform_middle + ((base - waveform_middle) * gain >> 8));
}

}  // namespace

void enable_drive_channel(DriveMask& mask, int channel) {
  constexpr int bits = variant::drive_mask_bits_per_word;
  mask[channel / bits] |= low16(1 << channel % bits);
}

// The last word takes all the channels that are left.
void enable_sense_channel(SenseMask& mask, int channel) {
  constexpr int bits = variant::sense_mask_bits_per_word;
  const int word = std::min(channel / bits, variant::sense_mask_words - 1);
  mask[word] |= low16(1 << (channel - word * bits));
}

DriveMask build_drive_enable_mask(const RowMap& row_map, bool with_flags) {
  DriveMask mask = with_flags ? reg_value::drive_enable_flags : DriveMask{};
  for (int channel = 0; channel < max_rows; ++channel) {
    if (row_map[channel] != unused_channel) enable_drive_channel(mask, channel);
  }
  return mask;
}

SenseMask build_sense_enable_mask(const ColumnMap& col_map) {
  SenseMask mask = reg_value::sense_enable_flags;
  for (int channel = 0; channel < max_cols; ++channel) {
    if (col_map[channel] != unused_channel) enable_sense_channel(mask, channel);
  }
  return mask;
}

SenseGroup build_sense_group_mask(const ColumnMap& col_map, int rows, int group) {
  SenseGroup result;
  int used = 0;
  for (int channel = 0; channel < max_cols; ++channel) {
    if (col_map[channel] == unused_channel || used++ % 2 != group) continue;
    enable_sense_channel(result.mask, channel);
    result.sample_count += low16(rows);
  }
  return result;
}

// A step reads as one long number, its highest word first, with the last channel in its top bits.
void store_drive_step(DriveSequence& sequence, int step, const DriveCodes& codes) {
  constexpr int codes_per_word = 8;
  constexpr int step_words = (max_rows + codes_per_word - 1) / codes_per_word;
  static_assert(max_rows * step_words <= variant::drive_sequence_words);

  const auto words = std::span(sequence).subspan(step * step_words, step_words);
  std::fill(words.begin(), words.end(), uint16_t{0});
  for (int from_top = 0; from_top < max_rows; ++from_top) {
    const int shift = 2 * (codes_per_word - 1 - from_top % codes_per_word);
    words[from_top / codes_per_word] |= low16(codes[max_rows - 1 - from_top] << shift);
  }
}

int build_phase_table(PhaseTable& table, int16_t a, int16_t gain_a, int16_t b, int16_t gain_b) {
  if (std::abs(a) > phase_steps) return -1;
  if (std::abs(b) > phase_steps) return -2;
  for (int step = 0; step < phase_steps; ++step) {
    table[step] = low16(waveform_sample(step, b, gain_b) << 8 | waveform_sample(step, a, gain_a));
  }
  return 0;
}

}  // namespace vexa::engine
