/*
 * Turns one queued record into the bytes that go back to the host. A record that decodes and is
 * accepted returns with a report spliced in; any other returns byte for byte. State that the host
 * has fed back is restored before the scan runs, so the stages work from it. What happens to a
 * frame also depends on previous_kind, which is empty until a first frame has been accepted.
 */
#include "ZNR50H/runtime/frame_dispatch.h"

#include "ZNR50H/records/frame_decoder.h"
#include "ZNR50H/records/report_record.h"
#include "ZNR50H/runtime/frame_chain.h"

namespace vexa::touch {
namespace {

bool is_known(uint16_t kind) { return kind == scan_kind::touch || kind == scan_kind::noise; }

bool holds(Bytes block, int64_t values) {
  return static_cast<int64_t>(block.size() / sizeof(int16_t)) >= values;
}

// Whether the set has its image, and each block in use that it has is long enough. The stages rely
// on this.
bool is_complete(const BlockSet& set, const TouchLibConfig& config, int64_t image_values,
                 int samples_per_channel) {
  // A block that is not in use is asked for 0 values, so whatever length it has will pass.
  const auto usable = [&](uint32_t number, int values) {
    return set[number].empty() || holds(set[number], values);
  };
  return holds(set[block::image], image_values) &&
         usable(block::row_profile, config.row_profile.used ? config.rows() : 0) &&
         usable(block::column_profile, config.column_profile.used ? config.columns() : 0) &&
         usable(block::self_channels, config.channels.count * samples_per_channel);
}

void restore_state(TouchContext& context, const FrameDescriptor& frame) {
  restore_search_status(context.search, frame.search_status);
  restore_search_params(context.search, frame.search_params);
  WireReader(frame.moisture_flag).array(std::span(&context.conditioner.moisture.flag, 1));
}

void take_frequency_table(TouchContext& context, const FrequencyTable& table) {
  context.config.search.frequency_table = table;
  reset_touch_context(context);
  // Set after the reset, so that the request stands whatever the reset does to the context. A
  // baseline in the same frame is loaded later and withdraws it.
  context.rebaseline_requested = true;
}

// False if the frame carries a baseline that cannot be used.
bool check_baseline(TouchContext& context, const BlockSet& baseline) {
  if (baseline[block::image].empty()) return true;
  // A baseline holds one sample per self channel, whereas a scan holds samples_per_channel() of
  // them.
  if (!is_complete(baseline, context.config, context.config.raw_values(), 1)) return false;
  load_baseline_from_frame(context, baseline);
  return true;
}

bool run_scan(TouchContext& context, const FrameDescriptor& frame) {
  const TouchLibConfig& config = context.config;
  ScanInput scan = frame.scan;
  int64_t image_values = config.raw_values();
  if (scan.kind == scan_kind::noise) {
    scan.blocks = frame.noise_set;
    image_values = int64_t{config.frame.noise_lines} * config.frame.noise_line_length;
  } else if (frame.header_image.empty()) {
    scan.blocks = frame.touch_set;
  } else {
    // An image in the frame header takes precedence over the touch set, whose profiles and
    // channels are then left out too.
    scan.blocks[block::image] = frame.header_image;
  }
  // Checked before the chain runs, so a refused scan has not moved the clock or touched the
  // baseline.
  if (!is_complete(scan.blocks, config, image_values, config.samples_per_channel())) return false;
  process_touch_frame(context, scan);
  return true;
}

// Whether the record goes back with a report.
bool dispatch_frame(Processing& processing, const FrameDescriptor& frame) {
  TouchContext& context = *processing.context;
  const std::optional<uint16_t> previous = processing.previous_kind;
  const uint16_t kind = frame.scan.kind;
  if (!previous && frame.frequency_table) take_frequency_table(context, *frame.frequency_table);

  // A scan runs only if the kind before it was known too. Of the kinds 2, 7, 2, 2 the second and
  // third are not run and go back with an empty report; the fourth runs again.
  if (is_known(kind) && (!previous || is_known(*previous))) {
    const bool may_carry_baseline = kind == scan_kind::touch && previous != scan_kind::noise;
    if (may_carry_baseline && !check_baseline(context, frame.baseline_set)) return false;
    if (!run_scan(context, frame)) return false;
    // A noise scan at the very start is processed, but its record goes back unchanged and
    // previous_kind stays empty, so the next frame still counts as the first and may bring a
    // frequency table.
    if (!previous && kind == scan_kind::noise) return false;
  }
  processing.previous_kind = kind;
  return true;
}

}  // namespace

void process_queued_frame(Processing& processing, Bytes record, WireWriter& out) {
  TouchContext& context = *processing.context;
  // Both are cleared even if decoding fails, so that no touches or capture list of an earlier
  // frame can get into this one's record.
  context.output = {};
  drop_capture(context.capture);

  const std::optional<FrameDescriptor> frame = decode_frame(record);
  if (frame) restore_state(context, *frame);
  if (frame && dispatch_frame(processing, *frame)) {
    splice_record(out, *frame, context.output, captured_bytes(context.capture));
  } else {
    out.bytes(record);
  }
}

}  // namespace vexa::touch
