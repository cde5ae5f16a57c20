/*
 * Labels the regions of the delta above a level, judges from their size and interior whether one
 * is large, and feeds that answer to a state machine that drops frames at first and zeroes the
 * delta later. The same labels also update a short per-node history of where big regions lay.
 * Labelling, judging and history all come before the zeroing, since they need the signal that it
 * wipes out.
 */
#include "ZNR50H/conditioning/large_object.h"

#include <numeric>

#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr int history_frame_nodes = 60;  // a frame with fewer labelled nodes is not remembered
constexpr int history_region_nodes = 25;

struct BlobShape {
  int interior_nodes = 0;
  int weak_interior_nodes = 0;
};

// The node must not lie on the border, as all eight neighbours are read. Among unlabelled nodes
// this is true as well, so the caller rules out label 0 first.
bool is_interior(Grid<uint8_t> map, int row, int column) {
  const uint8_t label = map.at(row, column);
  for (int r = row - 1; r <= row + 1; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      if (map.at(r, c) != label) return false;
    }
  }
  return true;
}

PerLabel<BlobShape> measure_blob_shape(const Labels& labels, ConstImage delta, int weak_level) {
  PerLabel<BlobShape> shapes = {};
  for (int row = 1; row < delta.rows - 1; ++row) {
    for (int column = 1; column < delta.columns - 1; ++column) {
      const uint8_t label = labels.map.at(row, column);
      if (label == 0 || !is_interior(labels.map, row, column)) continue;
      ++shapes[label].interior_nodes;
      shapes[label].weak_interior_nodes += delta.at(row, column) < weak_level;
    }
  }
  return shapes;
}

// A filled 5 by 5 region has 25 nodes, of which 9 are interior. The node count dates from before
// gap filling, whereas the interior is measured on the filled map, so filled holes can supply the
// weak interior nodes of the hollow case.
bool is_large(int nodes, const BlobShape& shape, const LargeObjectConfig& config) {
  const bool solid =
      nodes >= config.solid_nodes && shape.interior_nodes >= config.solid_interior_nodes;
  const bool hollow = nodes >= config.hollow_min_nodes && nodes <= config.hollow_max_nodes &&
                      shape.interior_nodes >= config.hollow_interior_nodes &&
                      shape.weak_interior_nodes >= config.hollow_weak_nodes;
  return solid || hollow;
}

bool has_large_label(const Labels& labels, ConstImage delta, const LargeObjectConfig& config) {
  const PerLabel<BlobShape> shapes = measure_blob_shape(labels, delta, config.weak_level);
  for (int label = 1; label <= labels.count; ++label) {
    if (is_large(labels.nodes[label], shapes[label], config)) return true;
  }
  return false;
}

// Each frame rewrites the bit of one slot. In slot 1 the bit is 2, and the mask 0xFD keeps the
// other slots; a frame that follows a baseline clears all of them.
void update_large_object_history(LargeObjectHistory& history, const Labels& labels,
                                 bool follows_baseline) {
  const std::span<uint8_t> marks = history.marks;
  const uint8_t slot_bit = low8(1 << history.slot);
  const uint8_t kept_bits = follows_baseline ? 0 : low8(~slot_bit);
  for (uint8_t& mark : marks) mark &= kept_bits;

  if (labels.count > 0) {
    // The slot is already cleared but does not advance, so the next frame uses it again. A frame
    // without any label does advance.
    if (std::accumulate(labels.nodes.begin(), labels.nodes.end(), 0) < history_frame_nodes) return;
    const std::span<const uint8_t> map = labels.map.values;
    for (size_t node = 0; node < marks.size(); ++node) {
      // Entry 0 of `nodes` stays zero, so unlabelled nodes are never marked.
      if (labels.nodes[map[node]] > history_region_nodes) marks[node] |= slot_bit;
    }
  }
  history.slot = (history.slot + 1) % LargeObjectHistory::slots;
}

// With suppress_frames at 3 and entry in frame 10, frames 10, 11 and 12 are suppressed and frame
// 13 holds. An object that returns during release goes straight back to holding.
LargeObjectState next_state(LargeObjectState state, bool large, uint16_t frames_in_state,
                            const LargeObjectConfig& config) {
  using State = LargeObjectState;
  switch (state) {
    case State::idle: return large ? State::suppressing : State::idle;
    case State::suppressing:
      if (!large) return State::idle;
      return frames_in_state < config.suppress_frames ? State::suppressing : State::holding;
    case State::holding: return large ? State::holding : State::releasing;
    case State::releasing:
      if (large) return State::holding;
      return frames_in_state < config.release_frames ? State::releasing : State::idle;
  }
  return state;
}

}  // namespace

bool detect_large_object(LargeObject& object, const LargeObjectConfig& config,
                         const LargeObjectFrame& frame, Labels& labels) {
  label_threshold_8conn(labels, frame.delta, config.level);
  if (config.fill_gaps) fill_label_gaps(labels);
  const bool large = has_large_label(labels, frame.delta, config);
  update_large_object_history(object.history, labels, frame.follows_baseline);

  // The difference is taken modulo 2^16, so it survives a wrap of the frame number: frame 2 after
  // entry in frame 65534 counts as 4.
  const LargeObjectState state =
      next_state(object.state, large, low16(frame.number - object.entry_frame), config);
  if (state != object.state) object.entry_frame = frame.number;
  object.state = state;

  if (state == LargeObjectState::holding || state == LargeObjectState::releasing) {
    std::fill(frame.delta.values.begin(), frame.delta.values.end(), 0);
  }
  return state != LargeObjectState::suppressing;
}

}  // namespace vexa::touch
