// The pieces that register programs are made of. Each appends to a message, or marks it as failed.
#pragma once

#include "Tessell2/chip/driver.h"
#include "registers.h"

namespace vexa::engine {

void msg_write_reg16(EngineMessage& message, uint16_t address, uint16_t value);
void msg_write_regs(EngineMessage& message, uint16_t address, Words words);

void msg_stop_scan(EngineMessage& message);
void msg_start_scan(EngineMessage& message);

// A cycle count of 0 fails the message.
void msg_write_cycle_regs(EngineMessage& message, uint8_t cycles);

uint16_t sense_channel_address(int channel);
constexpr uint16_t channel_setting_value(uint16_t gain, uint16_t offset) {
  return static_cast<uint16_t>(0x800 | (gain & 0xF) << 5 | (offset & 0x1F));
}
void msg_write_channel_setting(EngineMessage& message, uint16_t address, uint16_t value);
void msg_write_mux_table(EngineMessage& message, const FrequencyConfiguration& config);

// Builds the drive waveform, its low bytes rotated by `a` and its high bytes by `b`, and writes it
// to the chip. A rotation outside -32..32 leaves the table as it was last built.
void msg_write_phase_table(ChipDriver& chip, int16_t a, int16_t gain_a, int16_t b, int16_t gain_b);

// Appends the DCO words for a frequency in 0.1 kHz, as a change of frequency writes them.
void set_scan_frequency(ChipDriver& chip, uint16_t frequency);

}  // namespace vexa::engine
