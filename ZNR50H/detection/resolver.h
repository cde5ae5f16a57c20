// Chooses which of a frame's candidates is reported.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "ZNR50H/detection/candidates.h"
#include "ZNR50H/detection/classifier.h"
#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/tracking/touch_table.h"

namespace vexa::touch {

struct ResolverState {
  int resolved_frames = 0;       // since the last frame without a touch
  std::array<int, 8> history{};  // the touch counts of the last choices
  int history_index = 0;
  LevelCandidate chosen;  // the last choice; its threshold is 0 after a frame without a touch
  int chosen_touches = 0;
  int32_t smoothed_threshold = 0;
  std::array<std::optional<int32_t>, id_count> chosen_masses{};  // by id, in 16 counts
  bool sticky_pair = false;  // the pair rule chose two touches, and two there still are
};

// A candidate with the result of tracking its touches.
struct TrackedCandidate {
  LevelCandidate candidate;
  TouchTable table;
};

struct ResolverFrame {
  int32_t maximum = 0;  // 1/16 count
  bool negative_dip = false;
  bool after_jump = false;
};

struct Resolution {
  int index;
  bool large_object;  // the classifier is sure of a touch count that no candidate offers
};

// There are 1 to max_candidates candidates.
Resolution resolve_candidates(ResolverState& state, const ProcessorConfig& config,
                              std::span<const TrackedCandidate> candidates,
                              const ClassifierVerdict& verdict, const ResolverFrame& frame);

}  // namespace vexa::touch
