// The masks, tables and words that the chip is programmed with, as its registers hold them.
#pragma once

#include "Tessell2/runtime/chip_link.h"

namespace vexa::engine {

// Enable masks: a bit for each channel.
using DriveMask = std::array<uint16_t, variant::drive_mask_words>;
using SenseMask = std::array<uint16_t, variant::sense_mask_words>;
void enable_drive_channel(DriveMask& mask, int channel);
void enable_sense_channel(SenseMask& mask, int channel);

// The channels in use, and the flags that share their words.
DriveMask build_drive_enable_mask(const RowMap& row_map, bool with_flags = true);
SenseMask build_sense_enable_mask(const ColumnMap& col_map);

// Every other channel in use, from the first (group 0) or the second (group 1).
SenseGroup build_sense_group_mask(const ColumnMap& col_map, int rows, int group);

// The drive sequence: for each step, a two-bit code for each channel. Code 0 is for unused ones.
using DriveSequence = std::array<uint16_t, variant::drive_sequence_words>;
using DriveCodes = std::array<uint8_t, max_rows>;
void store_drive_step(DriveSequence& sequence, int step, const DriveCodes& codes);

// One period of two waveforms, the first in the low bytes and the second in the high ones. Each is
// rotated, and scaled by a gain in 1/256. Returns 0; or, changing nothing, -1 if `a` lies outside
// -32..32 and -2 if `b` does.
using PhaseTable = std::array<uint16_t, 32>;
int build_phase_table(PhaseTable& table, int16_t a, int16_t gain_a, int16_t b, int16_t gain_b);

}  // namespace vexa::engine
