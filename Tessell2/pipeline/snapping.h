// Smooths the positions, and puts a swipe that is about to leave the panel on its border.
#pragma once

#include "Tessell2/pipeline/touch_list.h"

namespace vexa::engine {

// The touches where they are to be reported, with their movement.
using SnapList = TouchList;

// A swipe snaps if its step, divided by the ratio, would carry it over the border. With a ratio of
// 0 none does.
SnapList snap_edge_swipes(const TouchList& touches, const SnapList& previous,
                          const EdgeLimits& edges, int16_t snap_ratio);

}  // namespace vexa::engine
