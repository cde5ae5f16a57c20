// What becomes of one queued record.
#pragma once

#include <memory>
#include <optional>

#include "ZNR50H/runtime/touch_context.h"

namespace vexa::touch {

struct Processing {
  // These two outlive every context.
  LastingState lasting;
  std::optional<uint16_t> previous_kind;

  std::unique_ptr<TouchContext> context;
};

// Writes the record that goes back to the host: with its report and capture list, or unchanged if
// it holds nothing that can be processed.
void process_queued_frame(Processing& processing, Bytes record, WireWriter& out);

}  // namespace vexa::touch
