// Runs the stages behind conditioning on hand-made delta images.
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <ostream>
#include <vector>

#include "ZNR50H/detection/touch_processor.h"

namespace vexa::touch {

// A single node, which makes a touch exactly on it.
struct Dot {
  int row;
  int column;
  int counts = 1000;
};

struct Reported {
  int id;
  int x;
  int y;

  bool operator==(const Reported&) const = default;
};
using Reports = std::vector<Reported>;

std::ostream& operator<<(std::ostream& out, const Reported& touch);
std::ostream& operator<<(std::ostream& out, const Position& position);

// The panel has 16 rows and 20 columns, 100 units apart; the first of each lies at 50. Every option
// is off, and a touch is confirmed in its first frame.
class ProcessorTest : public testing::Test {
 protected:
  static constexpr int rows = 16;
  static constexpr int columns = 20;

  ProcessorTest();

  // Replaces the processor. frame() does it when there is none.
  bool start();
  // Both return the first slot.
  Reports frame(const std::vector<Dot>& dots = {});
  Reports frames(int count, const std::vector<Dot>& dots = {});
  Reports slot(int index) const;
  const TouchEntry& entry() const { return output.slots[0].entries[0]; }

  // A new touch is confirmed in this frame of its life.
  void confirm_in(int frame_count) { config.tracker.confirm_time_us = 8313 * frame_count - 100; }

 private:
  const std::unique_ptr<ProcessorConfig> config_ = std::make_unique<ProcessorConfig>();

 protected:
  ProcessorConfig& config = *config_;
  LastingState lasting;
  TouchProcessorPtr processor;
  DetectionInput input{.frame_number = 100, .scan_rate = 120, .frames_since_baseline = 100};
  TouchOutput output{};
};

// The nodes of a rectangle.
std::vector<Dot> block(int row, int column, int height, int width, int counts = 1000);

}  // namespace vexa::touch
