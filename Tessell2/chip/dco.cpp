/*
 * Turns a scan frequency into an oscillator control word in two steps. dco_setting_for() moves the
 * frequency into the top octave and counts the doublings as the prescaler, then dco_word()
 * interpolates a code between the chip's calibration counts.
 */
#include "Tessell2/chip/dco.h"

#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr uint16_t min_oscillator_frequency = max_scan_frequency / 2;
constexpr uint32_t code_steps = 512;  // from one calibration point to the other
constexpr int prescaler_bits = 3;
constexpr uint32_t count_at_reference = 2048;  // at variant::dco_reference

bool in_scan_range(uint16_t frequency) {
  return frequency >= variant::min_scan_frequency && frequency <= max_scan_frequency;
}

}  // namespace

bool check_scan_frequency(uint16_t frequency) {
  if (in_scan_range(frequency)) return true;
  log_error("Invalid frequency %.1f kHz", frequency / 10.0);
  return false;
}

// A frequency on the border of two octaves belongs to the lower one, if the chip has it.
DcoSetting dco_setting_for(uint16_t frequency, uint16_t fallback_prescaler) {
  if (!in_scan_range(frequency)) return {frequency, fallback_prescaler};
  DcoSetting setting{frequency, 0};
  // With a range of 500 to 4000, for example, 900 doubles to 1800 and then 3600, giving prescaler
  // 2.
  while (setting.oscillator_frequency <= min_oscillator_frequency &&
         min_oscillator_frequency >> setting.prescaler > variant::min_scan_frequency) {
    setting.oscillator_frequency *= 2;
    ++setting.prescaler;
  }
  return setting;
}

uint16_t dco_word(const ChipDriver& chip, DcoSetting setting) {
  const uint32_t count = setting.oscillator_frequency * count_at_reference / variant::dco_reference;
  // A count below dco_nmin becomes 0 steps instead of wrapping around.
  const uint32_t above_minimum = count - std::min<uint32_t>(count, chip.dco_nmin);
  const uint32_t steps = above_minimum * code_steps / low32(chip.dco_nmax - chip.dco_nmin);
  // A count equal to dco_nmax gives 512 steps, one more than nine bits hold, hence the cap at 511.
  const uint32_t code = std::min<uint32_t>(low16(steps), code_steps - 1);
  return low16(code << prescaler_bits | setting.prescaler);
}

}  // namespace vexa::engine
