/*
 * Implements the rig that drives the touch processor with hand-made frames. The constructor sets a
 * plain configuration, start() builds a processor from whatever the test has made of it, and
 * frame() turns dots into a delta image, runs one frame and returns the first slot. Frames share
 * the processor, `input` and `lasting`, so a touch lives on from call to call until start()
 * replaces the processor.
 */
#include "tests/touch/processor/rig.h"

namespace vexa::touch {

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << '(' << position.x << ", " << position.y << ')';
}

std::ostream& operator<<(std::ostream& out, const Reported& touch) {
  return out << touch.id << " at " << Position{touch.x, touch.y};
}

ProcessorTest::ProcessorTest() {
  // A pitch of 5000 micrometres at 50 per unit makes 100 units, and the first line at 2500 makes
  // 50, so node (5, 5) is reported at (550, 550).
  config.panel = {rows, columns, 100 * rows, 100 * columns, 50, 50, 5000, 5000, 2500, 2500};
  config.detection = {.touch_threshold = 60, .peak_threshold = 200, .mass_threshold = 100};
  config.resolver = {1600, 3200};
  config.tracker = {.max_touches = 10,
                    .gate_distance_um = 17500,
                    .velocity_weight = 1,
                    .hypothesis_count = 1,
                    .hold_time_us = 50000,
                    .lost_time_us = 20000,
                    .quick_confirm_mass = INT32_MAX,
                    .jump_distance_squared = INT32_MAX};
}

bool ProcessorTest::start() {
  // The old processor is destroyed before the new one is created with the same `lasting`, so the
  // two never exist together.
  processor.reset();
  processor = create_touch_processor(config, lasting);
  if (processor) reset_touch_processor(*processor);
  return processor != nullptr;
}

Reports ProcessorTest::frame(const std::vector<Dot>& dots) {
  if (!processor && !start()) throw std::logic_error("the configuration is refused");
  std::vector<int16_t> delta(rows * columns);
  // Dots are written in order, so the last one on a node wins. Rows and columns are not checked,
  // and counts have to fit 16 bits.
  for (const Dot& dot : dots)
    delta[dot.row * columns + dot.column] = static_cast<int16_t>(dot.counts);
  input.delta = delta;
  ++input.frame_number;
  // Clearing the output keeps slots of the frame before from showing up in this one.
  output = {};
  detect_and_track(*processor, input, output);
  end_feature_dump_frame(*processor);
  return slot(0);
}

Reports ProcessorTest::frames(int count, const std::vector<Dot>& dots) {
  // Results of the earlier frames are dropped; only the last one is returned.
  for (int index = 0; index < count; ++index) frame(dots);
  return slot(0);
}

Reports ProcessorTest::slot(int index) const {
  const ReportSlot& report = output.slots[index];
  Reports touches;
  for (const TouchEntry& touch : std::span(report.entries).first(report.entry_count)) {
    touches.push_back({touch.id, touch.x, touch.y});
  }
  return touches;
}

std::vector<Dot> block(int row, int column, int height, int width, int counts) {
  std::vector<Dot> dots;
  for (int node = 0; node < height * width; ++node) {
    dots.push_back({row + node / width, column + node % width, counts});
  }
  return dots;
}

}  // namespace vexa::touch
