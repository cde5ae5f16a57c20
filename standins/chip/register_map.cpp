/*
 * Keeps one constant map for each chip and hands out the one that fits a ChipKind. The maps have
 * static storage, so a holder such as FrontEnd can keep the reference for as long as it lives.
 */
#include "standins/chip/register_map.h"

namespace vexa::standin {
namespace {

// The split registers and the microcontroller are left out and therefore become 0, which
// in_split_part() relies on to put all rows in the main part. The 32-word phase table ends at
// 0x201F, below the sequence at 0x2040.
constexpr RegisterMap vx3310{
    .chip_id = 145,
    .drive_channels = 32,
    .sense_channels = 20,
    .sorts_samples_by_line = false,
    .dco_divisor = 328,
    .identity = 0x3000,
    .control = 0x3001,
    .power_mode = 0x3003,
    .idle_power_mode = 0x20,
    .wake_thresholds = 0x3006,
    .reference_frame = 0x1540,
    .frame_period = 0x3005,
    .scan_mode = 0x300F,
    .run_control = 0x3010,
    .dco_control = 0x3016,
    .dco_count = 0x3031,
    .afe_control = 0x3019,
    .calibration_words = 0x3200,
    .drive_enable = {0x3011, 3, 16},
    .sense_enable = {0x3014, 2, 10},
    .sequence = {0x2040, 4, 0, 1},
    .channel_port = {0x301B, 10, 0, 0x0080},
    .tx_phases = {0x3021, {8, 16, 24, 32}},
    .cor_phases = {0x3027, {5, 10, 15, 20}},
    .phase_table = 0x2000,
};

// Seven sequence words give 56 slots a step, 4 unused and 52 for the drive channels. All 52 steps
// take 364 words and end at 0x216B, below the phase table.
constexpr RegisterMap vx3330{
    .chip_id = 0xA2,
    .drive_channels = 52,
    .sense_channels = 36,
    .sorts_samples_by_line = true,
    .dco_divisor = 328,
    .identity = 0x6000,
    .control = 0x6001,
    .power_mode = 0x6003,
    .idle_power_mode = 0x40,
    .wake_thresholds = 0x6008,
    .reference_frame = 0x1834,
    .frame_period = 0x6007,
    .scan_mode = 0x6011,
    .run_control = 0x6012,
    .dco_control = 0x6022,
    .dco_count = 0x6042,
    .afe_control = 0x6026,
    .calibration_words = 0x6080,
    .drive_enable = {0x601B, 4, 16},
    .sense_enable = {0x601F, 3, 10},
    .sequence = {0x2000, 7, 4, 2},
    .channel_port = {0x6028, 9, 0, 0x0100},
    .tx_phases = {0x602F, {12, 26, 40, 52}},
    .cor_phases = {0x6037, {9, 18, 27, 36}},
    .phase_table = 0x2200,
    .split_control = 0x6036,
    .split_phase = 0x6033,
    .microcontroller = {0x3000, 0x2000, 0x6005, 0x6045, 0x0895},
};

// Many addresses equal the VX3330's, but others are shifted, such as scan_mode at 0x6015 instead
// of 0x6011, so the two maps are not interchangeable. Four sequence words give 32 slots: 2 unused
// and 30 channels.
constexpr RegisterMap nr50{
    .chip_id = 0xB1,
    .drive_channels = 30,
    .sense_channels = 22,
    .sorts_samples_by_line = true,
    .dco_divisor = 320,
    .identity = 0x6000,
    .control = 0x6001,
    .power_mode = 0x6003,
    .idle_power_mode = 0x40,
    .wake_thresholds = 0x600C,
    .reference_frame = 0x0774,
    .frame_period = 0x600B,
    .scan_mode = 0x6015,
    .run_control = 0x6016,
    .dco_control = 0x6023,
    .dco_count = 0x6044,
    .afe_control = 0x6027,
    .calibration_words = 0x6080,
    .drive_enable = {0x601F, 2, 15},
    .sense_enable = {0x6021, 2, 11},
    .sequence = {0x2000, 4, 2, 2},
    .channel_port = {0x6029, 11, 1, 0x0100},
    .tx_phases = {0x6031, {12, 15, 23, 30}},
    .cor_phases = {0x6039, {6, 11, 16, 22}},
    .phase_table = 0x2200,
    .split_control = 0x6038,
    .split_phase = 0x6035,
};

}  // namespace

const RegisterMap& register_map(ChipKind kind) {
  switch (kind) {
    case ChipKind::vx3310: return vx3310;
    case ChipKind::vx3330: return vx3330;
    case ChipKind::nr50: break;
  }
  // The nr50 case breaks out to here, and a value outside the enumeration would end up here as
  // well.
  return nr50;
}

}  // namespace vexa::standin
