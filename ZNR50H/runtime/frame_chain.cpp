/*
 * Takes one scan from its raw blocks to a report and a frequency request. The clock advances
 * first, because the search input carries its ticks; then the scan goes the noise way or the touch
 * way. Both leave their state in the TouchContext. A touch scan either becomes the new baseline or
 * is conditioned, searched for touches and passed to the frequency search; rebaseline_requested
 * chooses between the two and stays set until a touch scan uses it up or a baseline is loaded.
 */
#include "ZNR50H/runtime/frame_chain.h"

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr uint64_t us_per_second = 1'000'000;
constexpr uint64_t pause_us = 500'000;  // frames further apart were not scanned one after the other

// An empty report that tells the host not to take it for a bare panel.
void withhold_report(TouchOutput& output, bool touch_present) {
  output.slot_count = 1;
  // Replacing the whole slot also discards touches that were already detected, which run_search()
  // relies on.
  output.slots[0] = {.large_object = true, .touch_present = touch_present};
}

// Every frequency has its own baseline and its own calibration.
void follow_frequency(TouchContext& context, uint16_t frequency_index) {
  if (context.frequency_index == frequency_index) return;
  // The first index only gets stored; a change, say from 0 to 3, asks for a baseline. As this runs
  // before the request is checked, the scan that brings the new index is itself the one adopted.
  if (context.frequency_index) context.rebaseline_requested = true;
  context.frequency_index = frequency_index;
  select_normalization_set(context.conditioner.normalization, frequency_index);
}

void detect_touches(TouchContext& context, const ScanInput& scan, const StageRecord& stage) {
  Conditioner& conditioner = context.conditioner;
  const DetectionInput input = {
      .delta = stage.delta,
      .frame_number = scan.frame_number,
      .scan_rate = scan.scan_rate,
      .elapsed_frames = context.clock.elapsed_frames,
      .frames_since_baseline = conditioner.baseline.age,
      .noise_level = stage.noise_level,
      .no_processing = stage.no_processing,
      .moisture = stage.moisture,
      .large_object = stage.large_object,
  };
  const DetectionResult result = detect_and_track(*context.processor, input, context.output);
  // Without a new count the conditioner keeps its previous one.
  if (result.recent_touch_count) conditioner.recent_touch_count = *result.recent_touch_count;
  end_feature_dump_frame(*context.processor);
  finalize_report(conditioner.channels, context.config.channels, stage.noise_level, scan.scan_rate,
                  context.output.slots[0]);
}

void run_search(TouchContext& context, const SearchInput& frame) {
  frequency_search_step(context.search, frame, context.output.request);
  if (context.output.request.hold) withhold_report(context.output, true);
}

void capture_flags(CaptureList& list, const Moisture& moisture) {
  capture_state(list, data_record::moisture_flag, data_record::moisture_flag_size)
      .u16(moisture.flag);
}

void process_noise_scan(TouchContext& context, const ScanInput& scan, SearchInput& measured) {
  const FrameConfig& config = context.config.frame;
  // A noise scan has no touches to report, so the host is told that touches may still be there. A
  // hold from the search leaves the same report.
  withhold_report(context.output, true);
  measured.noise_scan = true;
  measured.noise =
      image_noise(scan.blocks[block::image], config.noise_lines, config.noise_line_length);
  run_search(context, measured);
}

void process_touch_scan(TouchContext& context, const ScanInput& scan, SearchInput& measured) {
  Conditioner& conditioner = context.conditioner;
  begin_capture(context.capture);
  follow_frequency(context, scan.frequency_index);
  take_image(conditioner, scan);

  // The image taken above becomes the reference, so there is nothing yet to measure it against:
  // the frame reports no touch and takes no search step.
  if (context.rebaseline_requested) {
    context.rebaseline_requested = false;
    adopt_frame_as_baseline(conditioner);
    withhold_report(context.output, false);
  } else {
    detect_touches(context, scan, condition_frame(conditioner, measured));
    // Comes after detection, so that a hold can still replace the finished report, and before the
    // captures, which thus show the state after this step.
    run_search(context, measured);
    capture_search_status(context.capture, context.search);
    capture_search_params(context.capture, context.search);
    capture_flags(context.capture, conditioner.moisture);
  }
  end_capture(context.capture);
}

}  // namespace

void process_touch_frame(TouchContext& context, const ScanInput& scan) {
  advance_frame_clock(context.clock, context.config.frame.report_rate, scan.scan_rate,
                      scan.frame_time_us);
  take_self_measurements(context.conditioner, scan.blocks);

  SearchInput measured = {.clock = context.clock.ticks, .frequency = scan.frequency_index};
  if (scan.kind == scan_kind::noise) {
    process_noise_scan(context, scan, measured);
  } else {
    process_touch_scan(context, scan, measured);
  }
}

void load_baseline_from_frame(TouchContext& context, const BlockSet& baseline) {
  // A request left pending would make the next touch scan overwrite the loaded baseline with its
  // own image.
  context.rebaseline_requested = false;
  load_baselines(context.conditioner, baseline);
  reset_touch_context(context);
}

void advance_frame_clock(FrameClock& clock, uint32_t report_rate, uint32_t scan_rate,
                         uint64_t frame_time_us) {
  // Adding the pause to the earlier time, instead of subtracting the times, keeps a clock that
  // runs backwards from wrapping into a huge gap. A gap of 2,000,000 us adds 2 × ticks_per_second;
  // one of exactly 500,000 us adds nothing.
  if (clock.previous_time_us && frame_time_us > *clock.previous_time_us + pause_us) {
    clock.ticks +=
        low32((frame_time_us - *clock.previous_time_us) * ticks_per_second / us_per_second);
  }
  clock.previous_time_us = frame_time_us;

  // A scan without a rate counts as one at the full report rate: one tick, one elapsed frame. This
  // also keeps zero out of the divisions below.
  if (scan_rate == 0) scan_rate = report_rate;
  // Half and quarter rates count exactly, even where the report rate does not divide evenly.
  for (const uint32_t ratio : {1, 2, 4}) {
    // With a report rate of 125 and a scan rate of 62, 125 / 2 gives 62, so the scan counts as
    // exactly 2 frames and not 2.016.
    if (scan_rate == report_rate / ratio) {
      clock.ticks += ratio;
      clock.elapsed_frames = static_cast<float>(ratio);
      return;
    }
  }
  // Other ratios lose their fraction in the ticks but keep it in elapsed_frames: 120 against 50
  // gives 2 ticks and 2.4 frames.
  clock.ticks += report_rate / scan_rate;
  clock.elapsed_frames = static_cast<float>(report_rate) / static_cast<float>(scan_rate);
}

}  // namespace vexa::touch
