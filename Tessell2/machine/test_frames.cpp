#include "Tessell2/machine/test_frames.h"

#include "Tessell2/chip/decode.h"

namespace vexa::engine {
namespace {

const RowMap& row_map(const ChipDriver& chip) { return chip.settings.chip.row_array; }

// The board drives one channel at a time, so there is nothing to decode.
void place_drive_rows(const ChipDriver& chip, Samples raw, TestFrame& frame) {
  const int cols = chip.layout.cols;
  for (const uint8_t row : row_map(chip)) {
    if (row == unused_channel) continue;
    std::copy_n(raw.begin(), cols, frame.begin() + row * cols);
    raw = raw.subspan(cols);
  }
}

void decode_sense_groups(const ChipDriver& chip, Samples raw, TestFrame& frame) {
  const FrameLayout& layout = chip.layout;
  const int even_count = chip.sense_even.sample_count;
  const int odd_count = chip.sense_odd.sample_count;
  decode_half_frame(layout, raw, 0, even_count / layout.rows, frame);
  decode_half_frame(layout, raw.subspan(even_count), 1, odd_count / layout.rows, frame);
}

}  // namespace

size_t test_frame_length(const ChipDriver& chip, TestKind kind) {
  const RowMap& map = row_map(chip);
  switch (kind) {
    case TestKind::drive:
      return (max_rows - std::count(map.begin(), map.end(), unused_channel)) * chip.layout.cols;
    case TestKind::sense: return chip.sense_even.sample_count + chip.sense_odd.sample_count;
    default: return chip.layout.npix();
  }
}

void read_test_frame(const ChipDriver& chip, TestKind kind, Samples raw, TestFrame& frame) {
  frame = {};
  switch (kind) {
    case TestKind::drive: return place_drive_rows(chip, raw, frame);
    case TestKind::sense: return decode_sense_groups(chip, raw, frame);
    case TestKind::pixel: return decode_frame_matrix(chip.layout, raw, frame);
  }
}

TestFrame compact_test_frame(const ChipDriver& chip, const TestFrame& frame) {
  const RowMap& map = row_map(chip);
  const int cols = chip.layout.cols;
  TestFrame compact{};
  auto next = compact.begin();
  for (int row = 0; row < max_rows; ++row) {
    if (std::find(map.begin(), map.end(), row) == map.end()) continue;
    next = std::copy_n(frame.begin() + row * cols, cols, next);
  }
  return compact;
}

}  // namespace vexa::engine
