// Recognises water on the panel: a patch of negative delta that stays where it is.
#pragma once

#include "ZNR50H/conditioning/labelling.h"
#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {

struct Seed {
  int row = 0;
  int column = 0;
};

struct MoistureDetector {
  bool present = false;
  uint8_t frames = 0;  // with a seed while searching, without one while present
  Seed seed;           // the first of the run
};

struct Moisture {
  uint16_t flag = 0;  // the last decision, or what a replayed record said
  bool excursion = false;
  int hold_frames = 0;
  MoistureDetector detector;
};

struct MoistureFrame {
  ConstImage delta;
  Extremes extremes;
  int noise_level;
  int recent_touch_count;
};

// Decides anew, unless the frame is no good for that: then the flag stays as it is.
void update_moisture(Moisture& moisture, const MoistureConfig& config, const MoistureFrame& frame,
                     Labels& labels);

}  // namespace vexa::touch
