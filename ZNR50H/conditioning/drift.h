// Finds drift that tracking cannot follow because some other part of the panel is in use.
#pragma once

#include <array>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

struct Drift {
  static constexpr int max_row_blocks = 8;
  static constexpr int max_column_blocks = 6;

  int rising_frames = 0;
  int falling_frames = 0;
  // For each block, the frames for which it is still left out after activity.
  std::array<uint8_t, max_row_blocks* max_column_blocks> marks = {};
};

// True when some block has been off in one direction for long enough.
bool detect_baseline_drift(Drift& drift, const DriftConfig& config, ConstImage delta);

}  // namespace vexa::touch
