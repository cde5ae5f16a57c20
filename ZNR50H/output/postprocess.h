// Holds back a touch that begins in an edge zone, where it may be a gripping hand. If it then moves
// inward, it is first reported on the border that it came over.
#pragma once

#include <array>
#include <cstdint>

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/output/report_tables.h"

namespace vexa::touch {

enum class EdgeAction : uint8_t {
  none,    // the id has no touch
  hide,    // it has not left the zones since it began
  border,  // it has just left them
  report,
};

struct PostprocessSlot {
  EdgeAction action = EdgeAction::none;
  Position position;  // on the panel
};

struct PostprocessState {
  Position extent;
  // The depths of the zones, as fractions of the extent.
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
  std::array<PostprocessSlot, 10> slots;  // by id; higher ids are never held back
};

void configure_postprocess(PostprocessState& state, const ProcessorConfig& config);
void reset_postprocess(PostprocessState& state);
void postprocess_positions(PostprocessState& state, bool hold_back, ReportTables& reports);

}  // namespace vexa::touch
