/*
 * Turns the calibration set of a frequency into a gain per node, and applies gains and metric
 * offsets to images until another set is selected. When disabled, both steps leave their values
 * alone.
 */
#include "ZNR50H/conditioning/normalization.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int16_t unit_gain = 1024;
constexpr int unit_strength = 16;

}  // namespace

Normalization create_normalization(const NormalizationConfig& config, int nodes) {
  return {config, std::vector<int16_t>(config.use_gains ? nodes : 0, unit_gain)};
}

void select_normalization_set(Normalization& normalization, uint16_t frequency_index) {
  const NormalizationConfig& config = normalization.config;
  if (frequency_index >= config.sets.size()) return;
  const CalibrationSet& set = config.sets[frequency_index];
  for (size_t node = 0; node < normalization.gains.size(); ++node) {
    // A reference of 2000 and a response of 1600 give 1280, a gain of 1.25. A zero response cannot
    // be divided by, so such a node keeps unit gain.
    const int response = set.responses[node];
    const bool calibrated = set.reference != 0 && response != 0;
    normalization.gains[node] =
        calibrated ? wrap16(set.reference * unit_gain / response) : unit_gain;
  }
  if (config.use_offsets) normalization.metric_offsets = set.metric_offsets;
}

void apply_normalization(const Normalization& normalization, Samples nodes, int strength) {
  if (normalization.disabled) return;
  const ConstSamples gains = normalization.gains;
  if (strength == 0 || strength == unit_strength) {
    // Without gains this loop has nothing to do, which is right at unit strength.
    for (size_t i = 0; i < gains.size(); ++i) nodes[i] = wrap16(nodes[i] * gains[i] / unit_gain);
  } else if (gains.empty()) {
    for (int16_t& value : nodes) value = wrap16(value * strength / unit_strength);
  } else {
    for (size_t i = 0; i < gains.size(); ++i) {
      // Value, gain and strength together can exceed 32 bits, hence the 64-bit product. A strength
      // of 8 halves the result.
      nodes[i] = wrap16(int64_t{nodes[i]} * gains[i] * strength / (unit_gain * unit_strength));
    }
  }
}

void subtract_metric_offsets(const Normalization& normalization, Samples metric) {
  if (normalization.disabled || normalization.metric_offsets.empty()) return;
  subtract(metric, metric, normalization.metric_offsets);
}

}  // namespace vexa::touch
