// The sample panel, its chip and a touch library, for tests that go through the exports.
#pragma once

#include <gmock/gmock.h>

#include "standins/touch_chip/touch_chip.h"
#include "tests/touch/touch_rig.h"

namespace vexa::test {

// The bits of the capture mask.
namespace stage {
inline constexpr uint32_t baseline = 0x1;
inline constexpr uint32_t raw_delta = 0x2;
inline constexpr uint32_t delta = 0x4;
inline constexpr uint32_t filtered = 0x8;
inline constexpr uint32_t touch = 0x10;
inline constexpr uint32_t ratio = 0x40;
inline constexpr uint32_t cleaned = 0x80;
inline constexpr uint32_t metric = 0x100;
}  // namespace stage

struct TouchBench {
  static constexpr int rows = 32;
  static constexpr int columns = 20;
  static constexpr int at(int row, int column) { return row * columns + column; }

  // The panel starts without noise, so that a test can expect exact values.
  explicit TouchBench(const std::string& library = "ZNR50H",
                      const standin::TouchChipSettings& settings = {})
      : rig(library), chip(panel, settings) {
    panel.set_conditions({.baseline = 1000, .baseline_spread = 20});
  }

  // Starts the library, and gives it its baseline as frame 1.
  void start(const std::string& changes = "") {
    rig.start(changes);
    run();
  }

  // Returns what the last of these frames brought.
  FrameReport run(int frames = 1) {
    FrameReport report;
    for (int frame = 0; frame < frames; ++frame) report = rig.process(chip.next_frame());
    return report;
  }

  TouchRig rig;
  standin::Panel panel{rows, columns};
  standin::TouchChip chip;
};

}  // namespace vexa::test
