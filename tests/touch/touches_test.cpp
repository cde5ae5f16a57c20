// What both libraries report, against what lies on the panel.
#include <cmath>
#include <set>

#include "tests/touch/touch_fixture.h"

namespace vexa::test {

using namespace standin;

namespace {

// In node pitches.
double miss(const ReportedTouch& touch, const Object& object) {
  // A node's centre is at 50 and the next one 100 further: x = 1050 is column 10. The result is
  // thus a distance in rows and columns.
  return std::hypot((touch.x() - 50) / 100.0 - object.col, (touch.y() - 50) / 100.0 - object.row);
}

class Touches : public testing::TestWithParam<const char*>, protected TouchBench {
 protected:
  Touches() : TouchBench(GetParam()) { set_noise(5); }

  void set_noise(double rms) {
    panel.set_conditions({.baseline = 1000, .baseline_spread = 20, .noise_rms = rms});
  }

  // The touch nearest to each object of the last scan.
  std::vector<ReportedTouch> by_object(const FrameReport& report) const {
    std::vector<ReportedTouch> touches;
    // Without this, min_element would return the end of an empty list and be dereferenced. Two
    // objects may also get the same touch, so the length of the result does not prove how many
    // touches there are.
    if (report.touches.empty()) return touches;
    for (const Object& object : chip.last_scan().objects) {
      touches.push_back(*std::min_element(report.touches.begin(), report.touches.end(),
                                          [&](const auto& one, const auto& other) {
                                            return miss(one, object) < miss(other, object);
                                          }));
    }
    return touches;
  }

  std::vector<int> ids(const FrameReport& report) const {
    std::vector<int> result;
    for (const ReportedTouch& touch : by_object(report)) result.push_back(touch.id);
    return result;
  }

  // The numbers of touches reported, from when the objects have been confirmed until they go.
  std::set<size_t> counts_for(const std::vector<Object>& objects, int frames) {
    // The set gains a second number as soon as the count changes in any frame, so comparing it
    // with {2} demands 2 throughout. The lift and the four frames at the end empty the panel for
    // the next call.
    panel.place(objects);
    run(2);
    std::set<size_t> counts;
    for (int frame = 0; frame < frames; ++frame) counts.insert(run().touches.size());
    panel.lift();
    run(4);
    return counts;
  }
};

INSTANTIATE_TEST_SUITE_P(, Touches, testing::Values("ZNR50H", "ZNR50S"),
                         [](const auto& library) { return library.param; });

TEST_P(Touches, OneToTenFingersAreFoundWhereTheyAreAndKeepTheirIdsAsTheyMove) {
  start();
  for (size_t count = 1; count <= 10; ++count) {
    SCOPED_TRACE(count);
    std::vector<Object> fingers;
    // Three fingers to a row, shifted by another fraction of a pitch for each count, so that
    // places between nodes are covered too. With ten, index 9 lies at row 1.7 + 18.9 = 20.6 and
    // column 0.9, with strength 1200 - 360 = 840.
    for (size_t index = 0; index < count; ++index) {
      // The first column of them lies on the panel's edge.
      fingers.push_back(finger(0.17 * count + 6.3 * (index / 3), 0.09 * count + 6.4 * (index % 3),
                               1200 - 40.0 * index));
    }
    panel.place(fingers);
    const FrameReport resting = run(5);
    ASSERT_EQ(resting.touches.size(), count);
    double squares = 0;
    for (size_t index = 0; index < count; ++index) {
      squares += std::pow(miss(by_object(resting)[index], fingers[index]), 2);
    }
    EXPECT_LT(std::sqrt(squares / count), 0.1);

    const std::vector<int> first_ids = ids(resting);
    for (Object& one : fingers) one = one.moving(0.9, 0.4);
    panel.place(fingers);
    for (int frame = 0; frame < 10; ++frame) {
      const FrameReport moving = run();
      ASSERT_EQ(moving.touches.size(), count);
      ASSERT_EQ(ids(moving), first_ids);
    }
    panel.lift();
    ASSERT_TRUE(run(4).touches.empty());
  }
}

TEST_P(Touches, FingersFourPitchesApartAreTwoAndOneFingerIsNeverTwo) {
  start();
  // The angles go from 0 to a quarter turn in radians, so the pair lies along a row, aslant and
  // along a column.
  for (const double angle : {0.0, 0.5, 0.785, 1.571}) {
    const Object other = finger(10.3 + 4 * std::sin(angle), 7.6 + 4 * std::cos(angle), 800);
    EXPECT_EQ(counts_for({finger(10.3, 7.6), other}, 12), std::set<size_t>{2}) << angle;
  }
  set_noise(7);
  for (const double sigma : {0.7, 0.9, 1.5}) {
    for (const double strength : {400, 2500}) {
      const Object one{.row = 3, .col = 2, .strength = strength, .sigma = sigma};
      EXPECT_EQ(counts_for({one.moving(0.83, 0.47)}, 25), std::set<size_t>{1}) << sigma << strength;
    }
  }
}

TEST_P(Touches, ALightFingerIsReportedBesideAHeavyOne) {
  start();
  EXPECT_EQ(counts_for({finger(5, 5, 2000), finger(20, 12, 400)}, 20), std::set<size_t>{2});
}

TEST_P(Touches, AFingerMissedForAFrameKeepsItsId) {
  start();
  const Object later = finger(20, 12);
  panel.place({finger(5, 5), later});
  run(3);
  panel.place({later});
  ASSERT_EQ(ids(run(20)), std::vector{1});
  // One empty scan must not end the touch. The first finger left twenty frames ago, so getting 1
  // again, and not the 0 a sole finger gets after a start, shows that the touch was kept.
  panel.lift();
  EXPECT_EQ(run().touches.size(), 1u);
  panel.place({later});
  EXPECT_EQ(ids(run()), std::vector{1});
}

TEST_P(Touches, AJitteringFingerIsHeldStill) {
  const auto places_reported = [&](const std::string& changes) {
    panel.lift();
    start(changes);
    std::set<std::pair<int, int>> places;
    for (int frame = 0; frame < 30; ++frame) {
      // The row wanders by up to 0.08 pitches and the column by up to 0.06, in steps of 0.02.
      // Since at(0) throws when a frame reports nothing, the finger has to be reported from its
      // first frame.
      panel.place({finger(10 + 0.02 * (frame * 7 % 5), 8 - 0.02 * (frame * 5 % 4))});
      const ReportedTouch touch = run().touches.at(0);
      places.insert({touch.x(), touch.y()});
    }
    return places.size();
  };
  EXPECT_EQ(places_reported(""), 1u);
  EXPECT_GT(places_reported("lock = 0  smoothing = 0"), 10u);
}

TEST_P(Touches, ASwipeOffThePanelEndsOnItsEdge) {
  start();
  panel.place({finger(2.2, 4).moving(2.8, 0.7)});
  std::vector<ReportedTouch> path;
  for (int frame = 0; frame < 16; ++frame) {
    for (const ReportedTouch& touch : run().touches) path.push_back(touch);
  }
  ASSERT_EQ(path.size(), 12u);  // the last scan that finds it is the eleventh, at row 30.2
  for (const ReportedTouch& touch : path) EXPECT_EQ(touch.id, 0);
  EXPECT_EQ(path.back().y(), 3199);
  // The last scan has the finger at row 30.2, column 11, which is y 3070, x 1150. It moves 280
  // down and 70 across in a frame, so the 129 left to 3199 take it about 32 further across, to
  // 1182.
  EXPECT_NEAR(path.back().x(), 1182, 10);
}

TEST_P(Touches, APalmIsNotReported) {
  start();
  panel.place({palm(14, 9).moving(0.1, 0)});
  for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(run().touches.empty()) << frame;
  panel.lift();
  // A finger on the same spot must be reported afterwards, so these frames have to be enough for
  // the palm's effect to end.
  run(12);
  EXPECT_EQ(counts_for({finger(14, 9)}, 3), std::set<size_t>{1});
}

// Both methods below start from these lines. The sizes in the templates fit 64 units to a pitch:
// 3.5 x 64 = 224 and 6 x 64 = 384.
const std::string classifier_on = R"(
  max_regions 0x1129 u8 = 20
  match_distance 0x112A u8 = 3
)";

// They look only at the box's height and width: about 3.5 x 3.5 for one finger, 3.5 x 6 for two.
const std::string templates = classifier_on + R"(
  invert 0x1128 flag = 1
  grid_size 0x1103 u8 = 3
  one_count 0x1124 u8 = 1
  one_features 0x1107 i16 = [ 224 224 ]
  one_weights 0x1108 u16 = [ 16 128 ]
  two_count 0x1125 u8 = 1
  two_features 0x110A i16 = [ 224 384 ]
  two_weights 0x110B u16 = [ 16 128 ]
)";

// Both look at the fifth node of the box's second row, which one finger is too narrow to have.
const std::string networks = classifier_on + R"(
  invert 0x1128 flag = 0
  count 0x1115 flag = 1                 gate 0x1130 flag = 1
  count_inputs 0x1118 u16 = 1           gate_inputs 0x1131 u16 = 1
  count_hidden 0x111A u16 = 1           gate_hidden 0x1132 u16 = 1
  count_outputs 0x1123 u16 = 4          gate_outputs 0x1133 u16 = 2
  count_indices 0x111B u16 = [ 25 ]     gate_indices 0x1134 u16 = [ 25 ]
  count_means 0x111C float = [ 0.15 ]   gate_means 0x1135 float = [ 0.15 ]
  count_scales 0x111D float = [ 20 ]    gate_scales 0x1136 float = [ 20 ]
  count_first 0x1120 float = [ 1 ]      gate_first 0x1139 float = [ 1 ]
  count_last 0x1122 float = [ -5 5 ]    gate_last 0x113B float = [ 5 -5 ]
)";

TEST_P(Touches, EachClassifierMethodTellsOneTouchFromTwo) {
  const std::vector<Object> close_pair{finger(10, 7), finger(10, 9.5)};
  start();
  // The fingers are 2.5 pitches apart and count as one without a method, so a 2 below is the
  // method's doing. The lone finger catches a method that splits everything.
  ASSERT_EQ(counts_for(close_pair, 10), std::set<size_t>{1});
  for (const std::string& method : {templates, networks}) {
    start(method);
    EXPECT_EQ(counts_for({finger(10, 8.3)}, 40), std::set<size_t>{1}) << method;
    EXPECT_EQ(counts_for(close_pair, 40), std::set<size_t>{2}) << method;
  }
}

TEST(BlockAveraging, UnderNoiseOnlyTheLastFrameOfEachBlockReportsTheFinger) {
  TouchBench bench("ZNR50S");
  bench.start("filters = [ { frames = 4 } { frames = 4 } { frames = 4 } { frames = 4 } ]");
  bench.panel.set_conditions({.baseline = 1000, .baseline_spread = 20, .noise_rms = 20});
  bench.panel.place({finger(10, 5)});
  bench.run(24);
  std::string pattern;
  for (int frame = 0; frame < 16; ++frame) pattern += std::to_string(bench.run().touches.size());
  // Thirteen characters fit into sixteen at each offset from 0 to 3, so the check holds whichever
  // frame of a block the pattern starts with.
  EXPECT_THAT(pattern, testing::HasSubstr("1000100010001"));
}

}  // namespace
}  // namespace vexa::test
