// The digitally controlled oscillator, which sets the scan frequency. It covers one octave, along
// a line between its two calibration points; a prescaler divides it down to the lower ones.
#pragma once

#include "Tessell2/chip/driver.h"

namespace vexa::engine {

struct DcoSetting {
  uint16_t oscillator_frequency;  // 0.1 kHz
  uint16_t prescaler;             // halves the frequency so many times
};

// Whether the chip can scan at a frequency. Logs an error if not.
bool check_scan_frequency(uint16_t frequency);

// A frequency outside the chip's range is taken as it is, under `fallback_prescaler`.
DcoSetting dco_setting_for(uint16_t frequency, uint16_t fallback_prescaler = 0);

// The two calibration counts differ.
uint16_t dco_word(const ChipDriver& chip, DcoSetting setting);

// In the second word: the chip scans at the first frequency alone.
inline constexpr uint16_t dco_single_frequency = 0x1000;

}  // namespace vexa::engine
