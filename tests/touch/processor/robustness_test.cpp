// Under the sanitizers, this looks for arithmetic that a wild configuration can overflow.
#include <limits>
#include <random>
#include <set>

#include "tests/touch/processor/rig.h"

namespace vexa::touch {
namespace {

// Draws configurations and frames from one random generator. Its fixed seed makes the draws repeat
// from run to run, so a failing round can be reproduced as long as no draw is added or reordered.
class Robustness : public ProcessorTest {
 protected:
  // Gives 0 to limit - 1, so the limit must be positive.
  int below(int limit) { return static_cast<int>(random_() % limit); }

  // Each value keeps its sane setting more often than not.
  template <typename... Values>
  void disturb(Values&... values) {
    (disturb_one(values), ...);
  }

  void disturb_config() {
    // The binding names each member of the configuration, so a member added there stops this line
    // from compiling until it is listed here too.
    auto& [panel, detection, resolver, classifier, tracker, mapper, shape, smoothing, lock,
           edge_exit, report] = config;
    disturb(panel.x_extent, panel.y_extent, panel.x_unit_um, panel.y_unit_um, panel.row_pitch_um,
            panel.column_pitch_um, panel.first_row_um, panel.exchange_axes, panel.mirror_x,
            panel.use_line_tables, panel.column_positions_um[5]);
    disturb(detection.touch_threshold, detection.peak_threshold, detection.mass_threshold,
            detection.weak_peak_search, detection.weak_peak_threshold, detection.large_object_check,
            resolver.near_threshold_limit, classifier.invert_enable);
    disturb(tracker.gate_distance_um, tracker.velocity_weight, tracker.hypothesis_count,
            tracker.hold_time_us, tracker.confirm_time_us, tracker.lost_time_us,
            tracker.jump_distance_squared, tracker.jump_cost_limit, tracker.use_size_table);
    disturb(mapper.finger_width_um, mapper.weak_peak_pull, mapper.x_low.quadratic,
            mapper.y_high.linear, mapper.clamp_output, mapper.x_low_margin_um);
    disturb(shape.enable, shape.amplitude_scale, shape.filter_weight, smoothing.enable,
            smoothing.motion_scale, lock.enable, lock.lock_radius_um, edge_exit.enable,
            edge_exit.band_um, report.catch_up, report.apply_offsets, report.x_offset);
  }

  std::vector<Dot> random_frame() {
    std::vector<Dot> dots;
    // One frame in four uses the full 16-bit range, and counts can be negative: -249 to 999 at the
    // usual scale, -8190 to 32766 at the large one.
    const int scale = below(4) == 0 ? 32767 : 1000;
    for (int blocks = below(4) == 0 ? 30 : below(4); blocks > 0; --blocks) {
      // Blocks start at row 13 and column 17 at most and span up to three nodes, so they end
      // within the panel's 16 rows and 20 columns.
      const auto more = block(below(rows - 2), below(columns - 2), 1 + below(3), 1 + below(3),
                              below(scale) - below(scale / 4));
      dots.insert(dots.end(), more.begin(), more.end());
    }
    return dots;
  }

 private:
  // Chosen over the template for flags, which are drawn afresh each time instead of keeping their
  // setting.
  void disturb_one(Flag& flag) { flag = below(2) != 0; }

  template <typename Value>
  void disturb_one(Value& value) {
    using Limits = std::numeric_limits<Value>;
    // For integers lowest() equals min() and quiet_NaN() is 0, so these two values come up twice
    // as often. For floating point, min() is the smallest positive normal number.
    const Value wild[] = {0,
                          1,
                          Value(-1),
                          Limits::max(),
                          Limits::lowest(),
                          Limits::min(),
                          Limits::quiet_NaN(),
                          Value(3000000)};
    // One value in four is replaced. The index range has to match the eight entries above.
    if (below(4) == 0) value = wild[below(8)];
  }

  std::mt19937 random_{7};
};

TEST_F(Robustness, AnyFramesUnderAnyConfigurationGiveAWellFormedOutput) {
  config.report = {.catch_up_limit = 4, .left_margin_um = 20000, .top_margin_um = 20000};
  config.edge_exit.band_um = 20000;
  config.classifier.max_regions = 20;
  config.classifier.grid_size = 3;
  config.tracker.hypothesis_count = 4;
  const auto sane = std::make_unique<ProcessorConfig>(config);
  for (int round = 0; round < 150; ++round) {
    // Each round starts from the sane copy, as the disturbances would otherwise pile up.
    config = *sane;
    disturb_config();
    // A configuration may be refused; what counts is that an accepted one gives sound output.
    if (!start()) continue;
    input.hold_back = below(2);
    std::vector<Dot> dots;
    for (int count = 0; count < 25; ++count) {
      // About half of the frames repeat the last dots, so touches can live long enough to reach
      // the later stages.
      if (below(2)) dots = random_frame();
      input.noise_level = below(3) == 0 ? below(5) : 0;
      input.moisture = below(10) == 0;
      std::set<int> ids;
      for (const Reported& touch : frame(dots)) {
        // Ids have to be in range and unique within a frame; insert() reports false for a
        // duplicate.
        ASSERT_TRUE(touch.id >= 0 && touch.id < id_count && ids.insert(touch.id).second) << round;
      }
      // Five slots are the current frame plus the catch-up limit of 4.
      ASSERT_THAT(output.slot_count, testing::AllOf(testing::Ge(1), testing::Le(5)));
    }
  }
}

}  // namespace
}  // namespace vexa::touch
