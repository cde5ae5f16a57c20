// A frame that has come back from a touch library, as a host reads it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "common/wire.h"
#include "standins/touch_chip/touch_frame.h"

namespace vexa::standin {

struct ReportedTouch {
  struct Position {
    int32_t x;
    int32_t y;
  };

  int32_t slot_count;
  std::array<Position, 4> positions;  // one for each sub-frame slot
  int32_t id;
  int32_t major_axis;
  int32_t minor_axis;
  int32_t orientation;
  int32_t shape_valid;
  int32_t weak_peak;
  int32_t amplitude;

  int32_t x() const { return positions[0].x; }
  int32_t y() const { return positions[0].y; }
};

struct CapturedStage {
  uint32_t stage;
  Blocks blocks;
};

struct CapturedState {
  uint32_t best_noise = 0;
  uint32_t target_noise = 0;
  uint16_t search_running = 0;
  ByteString search_params;
  uint16_t moisture = 0;
};

// Of a record that has been through a library twice, this shows the last pass.
struct FrameReport {
  ByteString record;
  uint32_t number = 0;
  uint32_t time_stamp_us = 0;

  bool has_report = false;
  bool large_object = false;
  std::vector<ReportedTouch> touches;

  uint32_t capture_size = 0;  // 0 without a capture list
  std::vector<CapturedStage> stages;
  std::optional<CapturedState> state;

  // Throw if the stage was not captured.
  const Blocks& blocks(uint32_t stage) const;
  const Values& image(uint32_t stage) const { return blocks(stage).at(image_block); }
};

// Nothing if the packet is not a frame, or any length or count in it is wrong.
std::optional<FrameReport> parse_frame_report(Bytes packet);

}  // namespace vexa::standin
