/*
 * Checks small shared helpers on inputs worked out by hand, with no state passed between the
 * tests. The reader and writer are driven past their end to show that a failure sticks, and the
 * label and threshold helpers run through tables of cases.
 */
#include <gmock/gmock.h>

#include <array>
#include <vector>

#include "common/label_merge.h"
#include "common/level_threshold.h"
#include "common/wire.h"

namespace vexa {
namespace {

using testing::ElementsAre;

TEST(Wire, ReaderYieldsZerosFromTheFirstOverrunOn) {
  const std::array<uint8_t, 7> bytes{0x34, 0x12, 0x12, 0x34, 1, 2, 3};
  WireReader reader(bytes);
  EXPECT_EQ(reader.u16(), 0x1234);
  EXPECT_EQ(reader.u16_big_endian(), 0x1234);
  EXPECT_TRUE(reader.ok());
  // Three bytes are left, too few for a u32. The u8 after it would fit, but yields 0 rather than 1
  // because the reader has already failed.
  EXPECT_EQ(reader.u32(), 0u);
  EXPECT_EQ(reader.u8(), 0);
  EXPECT_FALSE(reader.ok());
  // Adding SIZE_MAX to a position of 1 would wrap to 0 and look valid.
  EXPECT_FALSE(WireReader(bytes).skip(1).skip(SIZE_MAX).ok());
}

TEST(Wire, WriterDropsEverythingFromTheFirstOverrunOn) {
  std::array<uint8_t, 7> buffer{};
  WireWriter writer(buffer);
  // The u32 does not fit into the last three bytes and writes none of them, and the u8 is dropped
  // too.
  writer.u16(0x1234).u16_big_endian(0x1234).u32(0xFFFFFFFF).u8(0xFF);
  EXPECT_FALSE(writer.ok());
  EXPECT_THAT(buffer, ElementsAre(0x34, 0x12, 0x12, 0x34, 0, 0, 0));
}

TEST(LabelMerge, JoinsWholeClassesIntoTheSmallest) {
  struct Case {
    std::vector<uint16_t> neighbours;
    uint16_t merged;
    std::vector<uint8_t> classes;
  };
  // Labels count from 1 and 0 is no neighbour. Labels 6 and 4 have classes 6 and 4, so both labels
  // of class 6, the sixth and the seventh, move to 4.
  for (const Case& test :
       {Case{{0, 0}, 0, {1, 2, 3, 4, 2, 6, 6}}, Case{{3, 5}, 2, {1, 2, 2, 4, 2, 6, 6}},
        Case{{6, 0, 4}, 4, {1, 2, 3, 4, 2, 4, 4}}}) {
    std::vector<uint8_t> classes{1, 2, 3, 4, 2, 6, 6};
    EXPECT_EQ(merge_label_equivalences(test.neighbours, 8, classes), test.merged);
    EXPECT_EQ(classes, test.classes);
  }
}

TEST(LevelThreshold, TakesALevelOrAThreshold) {
  struct Case {
    int16_t value;
    bool high;
    uint16_t threshold;
  };
  Sensitivity sensitivity{.normal_threshold = 2600, .high_threshold = 200};
  // The cases share one sensitivity and their order matters: -1 changes nothing, so it must find
  // the 150 of the case before.
  for (const Case& test : {Case{1, true, 200}, Case{0, false, 2600}, Case{200, true, 200},
                           Case{300, false, 300}, Case{150, true, 150}, Case{-1, true, 150}}) {
    select_level_threshold(sensitivity, test.value);
    EXPECT_EQ(sensitivity.high, test.high) << test.value;
    EXPECT_EQ(sensitivity.threshold, test.threshold) << test.value;
  }
}

}  // namespace
}  // namespace vexa
