/*
 * Judges at each periodic check whether the baseline must give way, and leaves the reason in the
 * shared Recovery state. Roughness is tested first, then offset nodes, then a raised floor, and
 * the first test that fires ends the check. The first two count checks in a row, so their state
 * has to persist between calls. Once a baseline is taken, note_new_baseline lowers the mark
 * against which metrics_agree judges bareness.
 */
#include "ZNR50H/conditioning/recovery.h"

#include "ZNR50H/conditioning/line_noise.h"

namespace vexa::touch {
namespace {

constexpr int bare_metric_tolerance = 50;

bool baseline_is_rough(Recovery& recovery, const RecoveryConfig& config,
                       const RecoveryEvidence& evidence) {
  // A delay of 3 leaves 2 after this check and fires on the third; a delay of 0 fires at once. A
  // pending countdown is not restarted.
  if (evidence.block_check_fired && recovery.countdown < 0) {
    recovery.countdown = config.blocks.delay_checks;
  }
  if (recovery.countdown > 0) --recovery.countdown;

  const bool rougher =
      recovery.recovery_metric.value > recovery.noise_metric.value + config.metric_margin;
  recovery.rough_checks = rougher && evidence.pattern_flag ? recovery.rough_checks + 1 : 0;
  if (recovery.rough_checks <= config.rough_checks && recovery.countdown != 0) return false;
  recovery.rough_checks = 0;
  // Takes a spent countdown from 0 to idle at -1, or the next check would fire again.
  if (recovery.countdown >= 0) --recovery.countdown;
  return true;
}

bool nodes_are_offset(Recovery& recovery, const RecoveryConfig& config,
                      const RecoveryEvidence& evidence) {
  const ConstSamples delta = evidence.delta.values;
  const bool offset = evidence.dip ||
                      count_above(delta, config.raised_level) > config.raised_nodes ||
                      count_below(delta, config.sunk_level) > config.sunk_nodes;
  const bool counts = offset && metrics_agree(recovery, config) &&
                      (config.ignore_stripes || !detect_line_noise(evidence.delta));
  // With a limit of 4, the fifth such check in a row fires.
  recovery.offset_checks = counts ? recovery.offset_checks + 1 : 0;
  if (recovery.offset_checks <= config.offset_checks) return false;
  recovery.offset_checks = 0;
  return true;
}

}  // namespace

// Reads the reasons of the last check, so it must run before the next one clears them.
void note_new_baseline(Recovery& recovery) {
  // A baseline that was accepted for being near the lowest metric must not move that mark.
  if (recovery.reasons & offset_nodes) return;
  recovery.lowest_metric = std::min(recovery.lowest_metric, recovery.recovery_metric.value);
}

bool metrics_agree(const Recovery& recovery, const RecoveryConfig& config) {
  const int gap = recovery.recovery_metric.value - recovery.noise_metric.value;
  return gap >= config.metric_gap_low && gap <= config.metric_gap_high &&
         recovery.noise_metric.value < recovery.lowest_metric + bare_metric_tolerance;
}

bool check_recovery(Recovery& recovery, const RecoveryConfig& config,
                    const RecoveryEvidence& evidence) {
  recovery.reasons = 0;
  if (baseline_is_rough(recovery, config, evidence)) {
    recovery.reasons = rough_baseline;
  } else if (nodes_are_offset(recovery, config, evidence)) {
    recovery.reasons = offset_nodes;
  } else if (evidence.smallest > config.floor_level) {
    recovery.lowest_metric = config.initial_lowest_metric;
    recovery.reasons = all_nodes_raised;
  }
  return recovery.reasons != 0;
}

}  // namespace vexa::touch
