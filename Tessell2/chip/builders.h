// The pieces that register programs are made of. Each appends to a message, or marks it as failed.
// Those that take the driver append to its work message.
#pragma once

#include "Tessell2/chip/driver.h"
#include "registers.h"

namespace vexa::engine {

void msg_write_reg16(EngineMessage& message, uint16_t address, uint16_t value);
void msg_write_regs(EngineMessage& message, uint16_t address, Words words);
void msg_write_regs(EngineMessage& message, uint16_t address, Samples signed_words);
void msg_read_regs(EngineMessage& message, uint16_t address, int word_count);

// Scanning
inline constexpr uint16_t scan_settling_time_us = 15000;
void msg_reset_chip(EngineMessage& message);
void msg_stop_scan(EngineMessage& message);
void msg_start_scan(EngineMessage& message);
void msg_write_frame_period(EngineMessage& message, uint16_t frame_rate);
// Scans actively, in one of the frame modes.
void msg_write_active_mode(EngineMessage& message, uint16_t frame_mode);
// Ends the bring-up. Sensor tuning sets the frame mode itself.
void msg_start_first_scan(EngineMessage& message, bool tuning_follows);
// Tells the board where frames of so many samples lie, and how to stop and restart the scan.
void msg_set_interrupt_mode(EngineMessage& message, int frame_samples,
                            uint16_t restart_value = reg_value::run_start);

// The front end. A cycle count of 0 fails the message.
constexpr uint8_t cycle_count(const FrequencyConfiguration& config) {
  return static_cast<uint8_t>(config.mutual_cycle);
}
void msg_write_cycle_regs(EngineMessage& message, uint8_t cycles);
void msg_write_gain_select(EngineMessage& message, uint16_t gsel);

// Channels
uint16_t sense_channel_address(int channel);
constexpr uint16_t channel_setting_value(uint16_t gain, uint16_t offset) {
  return static_cast<uint16_t>(0x800 | (gain & 0xF) << 5 | (offset & 0x1F));
}
void msg_write_channel_setting(EngineMessage& message, uint16_t address, uint16_t value);
void msg_write_mux_table(EngineMessage& message, const FrequencyConfiguration& config);
void msg_write_drive_enable(ChipDriver& chip, bool with_flags = true);
void msg_write_sense_enable(ChipDriver& chip);
void msg_write_drive_sequence(ChipDriver& chip);

// Builds the drive waveform, its low bytes rotated by `a` and its high bytes by `b`, and writes it
// to the chip. A rotation outside -32..32 leaves the table as it was last built.
void msg_write_phase_table(ChipDriver& chip, int16_t a, int16_t gain_a, int16_t b, int16_t gain_b,
                           uint16_t address = reg::phase_table);
// The same at full gain, with the rotations of the current frequency configuration.
void msg_write_current_phase_table(ChipDriver& chip, uint16_t address = reg::phase_table);

// The rest differ between generations. Most chips take them from standard_programs.cpp, together
// with finish_init().

// Appends the DCO words for a frequency in 0.1 kHz, as a change of frequency writes them.
void set_scan_frequency(ChipDriver& chip, uint16_t frequency);
// Whether set_scan_frequency() can program that frequency with that F2F1_Percentage, whatever the
// calibration. Logs why not.
bool can_scan_at(uint16_t frequency, uint16_t f2f1_percentage);
// The TX and COR phases of the current frequency configuration.
void msg_write_phase_delays(ChipDriver& chip);
// What comes between the reset and a measurement of the DCO.
void msg_prepare_dco_measurement(ChipDriver& chip);
// What the chip's configuration begins with.
void msg_prepare_configuration(EngineMessage& message);
void build_tx_sequence_table(DriveSequence& sequence, const FrameLayout& layout,
                             const RowMap& row_map);

}  // namespace vexa::engine
