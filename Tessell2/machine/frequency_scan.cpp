// The frequency scan: with the drive off, one frame at each configured frequency shows its noise.
#include "Tessell2/machine/states.h"
#include "common/fixed_point.h"
#include "platform/clock.h"

namespace vexa::engine {
namespace {

constexpr char scan_failed[] = "frequency scan setup failed";

uint32_t measure_scan_frame(Samples samples, int cols) {
  std::array<int16_t, noise_scan_rows> scan_row_sums{};
  for (int row = 0; row < noise_scan_rows; ++row) {
    int sum = 0;
    // Each sample is divided before it is added, and the division drops the fraction toward zero:
    // 130 counts as 2 and -63 as 0. With 36 columns a sum stays within 36 x 512 = 18432, so it
    // fits 16 bits without wrapping.
    for (const int16_t sample : samples.subspan(row * cols, cols)) sum += sample / 64;
    scan_row_sums[row] = wrap16(sum);
  }
  return noise_variance_16(scan_row_sums);
}

void finish_scan(Engine& engine) {
  FrequencyScan& scan = engine.machine.scan;
  if (!succeeded(engine, choose_best_frequency(engine.chip, scan.scan_noise), scan_failed)) return;
  engine.machine.unfinished_setup.reset();
  log_debug("Transition back to active");
  resume_after_frequency_scan(engine.pipeline);
  // The interval runs from the end of this scan, not from its start.
  scan.due_time_ms = platform::milliseconds() + scan.interval_ms;
  enter_state(engine.machine, EngineState::active);
}

void select_next_frequency(Engine& engine) {
  const int index = engine.machine.scan.scan_index;
  // With three configurations, indices 0 to 2 are measured and index 3 ends the scan. With none,
  // the scan finishes straight from its start.
  if (index >= descriptor.get_freq_config_count(engine.settings.chip)) {
    finish_scan(engine);
  } else if (succeeded(engine, set_scan_frequency_index(engine.chip, index), scan_failed)) {
    // This is what tells the handler that the scan is under way. Until it is set, the next frame
    // starts the set-up from the beginning.
    engine.machine.previous_state = EngineState::frequency_scan;
  }
}

void start_frequency_scan(Engine& engine) {
  if (!succeeded(engine, setup_frequency_scan(engine.chip), scan_failed)) return;
  // Stays set until finish_scan or a new bring-up clears it, so an interrupted scan can be
  // recognised.
  engine.machine.unfinished_setup = EngineState::frequency_scan;
  engine.machine.scan.scan_index = 0;
  engine.machine.scan.mode_marker_seen = false;
  select_next_frequency(engine);
}

}  // namespace

void handle_frequency_scan(Engine& engine, const EngineRecord& record) {
  FrequencyScan& scan = engine.machine.scan;
  const int cols = engine.chip.layout.cols;
  if (engine.machine.previous_state != EngineState::frequency_scan) {
    if (as_frame(record)) start_frequency_scan(engine);
  } else if (!scan.mode_marker_seen) {
    // Frames ahead of the echo are dropped, as they may still come from the earlier set-up. The
    // marker is awaited once for each scan, not for each frequency.
    scan.mode_marker_seen = is_marker_echo(record, Marker::frequency_scan);
  } else if (const auto frame = as_frame(record, noise_scan_rows * cols)) {
    // The index moves on before select_next_frequency reads it, so that call already deals with
    // the following configuration.
    scan.scan_noise[scan.scan_index++] = measure_scan_frame(frame->samples, cols);
    select_next_frequency(engine);
  }
}

}  // namespace vexa::engine
