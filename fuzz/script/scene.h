#pragma once

#include "fuzz/script/step.h"
#include "standins/panel/panel.h"

namespace vexa::fuzz {

// Plays a step that happens on the panel. False if the step is none of these:
//
//   touch ROW COLUMN STRENGTH SIGMA PLATEAU ROW_STEP COLUMN_STEP
//   lift COUNT                    the oldest objects; 0 is all
//   conditions BASELINE SPREAD DRIFT NOISE ROW_NOISE COLUMN_NOISE [FREQUENCY WIDTH NOISE]...
bool play_on_panel(standin::Panel& panel, Step& step);

}  // namespace vexa::fuzz
