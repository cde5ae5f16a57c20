/*
 * Under noise, adds up frames until a block is full, puts their average into the last one's delta
 * and passes that on to a first-order filter; the frames before it yield false. A frame without
 * noise passes untouched.
 */
#include "variant.h"

namespace vexa::touch::variant {
namespace {

// True when the frame completes a block, whose average then replaces its delta.
bool block_frame_average(TemporalFilter& filter, const FilterFrame& frame, int block_size) {
  if (block_size == filter.block_size && frames_between(filter.frame_number, frame.number) >= 2) {
    filter.summed = 0;
  }
  filter.block_size = block_size;
  filter.frame_number = frame.number;

  if (filter.summed == 0) discard_partial_average(filter);
  add_quarters(filter.sum, frame.delta);
  if (++filter.summed < block_size) return false;
  // Divides by the frames summed, since the block size may have shrunk meanwhile: two frames
  // toward a block of 4 and one more at size 2 make an average of three.
  average_from_quarters(frame.delta, filter.sum, filter.summed);
  filter.summed = 0;
  return true;
}

}  // namespace

bool temporal_filter_stage(TemporalFilter& filter, const NoiseConfig& config,
                           const FilterFrame& frame) {
  if (frame.noise_level == 0) return true;
  const FilterStep& step = config.filters[frame.noise_level - 1];
  if (step.frames > 1 && !block_frame_average(filter, frame, step.frames)) return false;
  temporal_iir(filter.first_order, frame, step.shift, std::max<int>(step.frames, 1));
  return true;
}

void discard_partial_average(TemporalFilter& filter) {
  std::fill(filter.sum.begin(), filter.sum.end(), 0);
}

}  // namespace vexa::touch::variant
