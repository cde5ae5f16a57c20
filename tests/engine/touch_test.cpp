// From fingers on the stand-in panel to touch reports.
#include <set>

#include "tests/engine/rig/engine_test.h"

namespace vexa::test {
namespace {

using standin::finger;
using standin::Object;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

using Touches = EngineTest;
VEXA_TEST_ENGINES(Touches, tessell, tessell2, tessell4);

// Five to a line, and none on a node or near another.
std::vector<Object> spread_fingers(int count) {
  std::vector<Object> fingers;
  for (int i = 0; i < count; ++i) fingers.push_back(finger(2.3 + 2.7 * i, 2.2 + i * 7 % 15));
  return fingers;
}

TEST_P(Touches, RestingFingersAreReportedWhereTheyAre) {
  Rig rig(kind());
  rig.start();
  rig.step(10);
  EXPECT_THAT(rig.take_reports(), IsEmpty());
  for (int count = 1; count <= kind().most_touches; ++count) {
    EXPECT_TRUE(finds(rig, spread_fingers(count))) << count << " fingers";
  }
  EXPECT_THAT(rig.errors(), IsEmpty());
}

TEST_P(Touches, ReportsAreNumberedAndEndWithOneEmptyReport) {
  Rig rig(kind());
  rig.start();
  rig.panel.place({finger(8, 5)});
  rig.step(5);
  const Touch touch = rig.touches().at(0);
  EXPECT_EQ(touch.object_class, 2);
  EXPECT_NEAR(touch.energy, 4700, 100);
  rig.panel.lift();
  rig.step(5);

  const std::vector<Report> reports = rig.take_reports();
  ASSERT_GT(reports.size(), 5u);
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_THAT(Words(&reports[i][0], &reports[i][6]),
                ElementsAre(0x0801, 7, 0xA001, 0, i, 0xDE20));
  }
  EXPECT_THAT(reports.back(), ElementsAre(0x0801, 3, 0xA000, 0, reports.size() - 1));
}

TEST_P(Touches, FingersKeepTheirIdsAsTheyMoveAndLift) {
  Rig rig(kind());
  rig.start();
  // The first two pass each other, so the order in which they are found changes.
  rig.panel.place({finger(3, 3).moving(0.3, 0), finger(25, 9).moving(-0.3, 0),
                   finger(6, 17).moving(0.25, -0.02)});
  rig.step();
  ASSERT_THAT(rig.touches(), SizeIs(3));
  std::vector<int> ids;
  for (const Object& object : rig.panel.objects()) ids.push_back(nearest(rig.touches(), object).id);
  EXPECT_THAT(std::set(ids.begin(), ids.end()), ElementsAre(0, 1, 2));

  for (int frame = 0; frame < 70; ++frame) {
    std::vector<Object> fingers = rig.panel.objects();
    if (frame == 55) {
      fingers.erase(fingers.begin());
      ids.erase(ids.begin());
      rig.panel.place(fingers);
    }
    rig.step();
    const std::vector<Touch> touches = rig.touches();
    ASSERT_THAT(touches, SizeIs(fingers.size())) << "frame " << frame;
    for (size_t i = 0; i < fingers.size(); ++i) {
      const Touch touch = nearest(touches, fingers[i]);
      ASSERT_EQ(touch.id, ids[i]) << "frame " << frame;
      // The engine smooths a movement, and so trails it.
      ASSERT_LT(distance(touch, fingers[i]), 2) << "frame " << frame;
    }
  }
}

TEST_P(Touches, TheBordersAreCorrected) {
  Rig rig(kind());
  rig.start();
  const double last_row = rig.panel.rows() - 1;
  const double last_col = rig.panel.cols() - 1;
  EXPECT_TRUE(finds(rig, {finger(0.2, 6), finger(9, 0), finger(last_row - 0.5, 7),
                          finger(17, last_col), finger(last_row - 0.3, last_col - 0.3)}));
}

TEST_P(Touches, AStrongTouchInTheLastRowIsReportedThere) {
  Rig rig(kind());
  rig.start();
  EXPECT_TRUE(finds(rig, {finger(rig.panel.rows() - 1, rig.panel.cols() - 4, 3000)}));
}

TEST_P(Touches, TheLargerRangeGoesToTheRowsWithItsMirror) {
  struct Case {
    int x_range, y_range, row, col;
  };
  // Of two equal ranges, X_Range goes to the rows.
  for (const Case& c : {Case{999, 0x8000 | 1999, 1500, 250}, Case{0x8000 | 999, 999, 750, 250}}) {
    Rig rig(kind(), test_config(kind()).set("X_Range", c.x_range).set("Y_Range", c.y_range));
    rig.start();
    rig.panel.place({finger(rig.panel.rows() / 4.0 - 0.5, rig.panel.cols() / 4.0 - 0.5)});
    rig.step();
    const Report report = rig.take_reports().at(0);
    EXPECT_NEAR(report.at(6), c.row, 4) << c.x_range;
    EXPECT_NEAR(report.at(7), c.col, 4) << c.x_range;
  }
}

TEST_P(Touches, ASwipeOffThePanelStaysOneTouch) {
  for (const int snap_ratio : {0, 1}) {
    Rig rig(kind(), test_config(kind()).set("Edge_swipe_snap_ratio", snap_ratio));
    rig.start();
    rig.panel.place({finger(8, rig.panel.cols() - 12.5).moving(0, 1.5)});
    double col = 0;
    for (int frame = 0; frame < 9; ++frame) {
      rig.step();
      ASSERT_THAT(rig.touches(), SizeIs(1));
      const Touch touch = rig.touches()[0];
      EXPECT_EQ(touch.id, 0);
      EXPECT_NEAR(touch.row, 8, 0.1);
      EXPECT_GE(touch.col, col);
      col = touch.col;
    }
    if (snap_ratio != 0) {
      EXPECT_NEAR(col, rig.panel.cols() - 0.5, 0.05);
    }
  }
}

TEST_P(Touches, TheBaselineFollowsDrift) {
  Rig rig(kind());
  rig.start();
  standin::Conditions drifting = quiet_conditions();
  drifting.drift = -0.4;
  rig.panel.set_conditions(drifting);
  rig.step(230);
  EXPECT_THAT(rig.take_reports(), IsEmpty());
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Touches, AFingerThatWasTakenIntoTheBaselineIsTakenOutAgain) {
  Rig rig(kind());
  rig.panel.place({finger(4, 7, 1500)});
  rig.start();
  rig.panel.lift();
  ASSERT_TRUE(rig.step_until(report::new_baseline, 3));
  rig.take_baseline();
  EXPECT_TRUE(finds_a_finger(rig));
}

TEST_P(Touches, FramesByInterruptGiveTheSameReports) {
  std::vector<Report> reports[2];
  for (const bool frame_head : {false, true}) {
    Rig rig(kind());
    rig.grants_frame_head = frame_head;
    rig.start();
    rig.panel.place({finger(5, 5).moving(0.2, 0.1), finger(20, 14)});
    rig.step(10);
    reports[frame_head] = rig.take_reports();
    const uint16_t frame_words = (rig.panel.rows() + 1) * rig.panel.cols();
    EXPECT_EQ(rig.take_packets(), std::vector(frame_head ? 0 : 10, Words{0xF4, 1, frame_words}));
  }
  EXPECT_GE(reports[0].size(), 10u);
  EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
}  // namespace vexa::test
