// The CaptureList: images from inside the processing, appended to a frame for the host to show.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "ZNR50H/config/touch_config.h"
#include "common/wire.h"

namespace vexa::touch {

// The bits of the CaptureMask.
enum class CaptureStage : uint32_t {
  baseline = 0x1,
  raw_delta = 0x2,
  normalized_delta = 0x4,
  filtered_delta = 0x8,
  touch_delta = 0x10,
  moisture_ratio = 0x40,
  cleaned_delta = 0x80,
  noise_metric = 0x100,
};
inline constexpr uint32_t default_capture_mask =
    static_cast<uint32_t>(CaptureStage::normalized_delta);

// What a CaptureStageRecord holds. An empty member is left out.
struct StageBlocks {
  std::span<const int16_t> image;  // of the baseline stage: doubled
  std::span<const int16_t> column_profile;
  std::span<const int16_t> row_profile;
  std::span<const int16_t> channels;
  std::array<Bytes, 3> extras;
};

struct CaptureList {
  std::vector<uint8_t> buffer;  // every list has this size, however little it holds
  uint32_t mask = default_capture_mask;
  size_t position = 0;  // 0 while the frame has no list
  int stage_count = 0;
};

size_t capture_buffer_size(const TouchLibConfig& config);

void drop_capture(CaptureList& list);
void begin_capture(CaptureList& list);

// Whether capture_stage() would record this stage now.
bool wants_stage(const CaptureList& list, CaptureStage stage);
void capture_stage(CaptureList& list, CaptureStage stage, const StageBlocks& blocks);

// Appends a state record, and returns a writer over its zeroed payload. Without a list, whatever is
// written there is dropped.
WireWriter capture_state(CaptureList& list, uint32_t type, size_t payload_size);

void end_capture(CaptureList& list);

// Empty if the frame has no list.
Bytes captured_bytes(const CaptureList& list);

}  // namespace vexa::touch
