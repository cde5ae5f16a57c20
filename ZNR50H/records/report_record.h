#pragma once

#include "ZNR50H/output/touch_output.h"
#include "ZNR50H/records/frame_decoder.h"

namespace vexa::touch {

// Writes the frame's record with the touch report at the end of its header section, followed by the
// capture list if there is room for it. The lists of earlier frames that the record carried are
// left out. If even the report does not fit, `out` is not ok().
void splice_record(WireWriter& out, const FrameDescriptor& frame, const TouchOutput& output,
                   Bytes capture_list);

}  // namespace vexa::touch
