// Writes the shaped reports into the slots of the touch output.
#pragma once

#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/output/report_tables.h"
#include "ZNR50H/output/touch_output.h"

namespace vexa::touch {

struct PanelCondition {
  bool oversized_region;  // debounced; only weak peaks are reported
  bool strong_peak;       // debounced; nothing is
  bool covered;           // conditioning has found moisture or a large object
};

// Writes only the slot count if more touches are reportable than the configuration allows.
void fill_touch_output(TouchOutput& output, const ProcessorConfig& config, const TouchTable& table,
                       const ReportTables& reports, const PanelCondition& condition);

}  // namespace vexa::touch
