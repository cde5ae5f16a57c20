// Decides when the baseline is wrong beyond what tracking mends, and must give way to the
// candidate baseline.
#pragma once

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/conditioning/noise_metric.h"

namespace vexa::touch {

enum RecoveryReason : uint8_t {
  rough_baseline = 1,
  offset_nodes = 2,
  all_nodes_raised = 4,
  border_dip = 8,
};

struct Recovery {
  NoiseMetric noise_metric;     // of the candidate baseline: how the panel looks now
  NoiseMetric recovery_metric;  // of the baseline
  int lowest_metric = 0;        // of any baseline so far: how a bare panel looks
  uint8_t reasons = 0;          // for the recoveries since the last check

  int rough_checks = 0;  // in a row
  int offset_checks = 0;
  int countdown = -1;  // checks until the block check's verdict is carried out; idle below 0
};

// What one check has to go by, besides the metrics.
struct RecoveryEvidence {
  ConstImage delta;
  int smallest;
  bool dip;
  bool pattern_flag;  // the sensor pattern agrees that roughness means a bad baseline
  bool block_check_fired;
};

// To be called with the recovery metric of a baseline that has just been taken.
void note_new_baseline(Recovery& recovery);

// Whether the panel looks bare, and as smooth as the baseline.
bool metrics_agree(const Recovery& recovery, const RecoveryConfig& config);

// One periodic check. True if the baseline is to be restored.
bool check_recovery(Recovery& recovery, const RecoveryConfig& config,
                    const RecoveryEvidence& evidence);

}  // namespace vexa::touch
