#include <array>
#include <limits>

#include "platform/clock.h"
#include "tests/bridge/host.h"

namespace vexa::test {
namespace {

constexpr uint32_t blue = 0xFF0000FF;
constexpr uint32_t cyan = 0xFF00FFFF;
constexpr uint32_t grey = 0xFF808080;

using Pixels = std::vector<uint32_t>;

struct Block {
  int first = 0;  // rows; for the left block, columns
  int second = 0;
  std::vector<int32_t> values;
};

template <typename T>
const T* or_null(const std::vector<T>& values) {
  return values.empty() ? nullptr : values.data();
}

class DataMap : public BridgeTest {
 protected:
  int draw(int recreate = 1) {
    return bridge->draw_image(
        recreate, label_swap, width, height, grid.first, grid.second, or_null(row_numbers),
        or_null(row_labels), or_null(footers), or_null(column_numbers), or_null(column_labels),
        or_null(footers), or_null(grid.values), or_null(levels),
        reinterpret_cast<uint8_t*>(pixels.data()), top.first, top.second, or_null(top.values),
        left.first, left.second, or_null(left.values), below[0].first, below[0].second,
        or_null(below[0].values), below[1].first, below[1].second, or_null(below[1].values),
        below[2].first, below[2].second, or_null(below[2].values), below[3].first, below[3].second,
        or_null(below[3].values));
  }

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

  Pixels box(int x, int y) const {
    Pixels copy;
    for (int i = 0; i < 40 * 25; ++i) copy.push_back(at(x + i % 40, y + i / 40));
    return copy;
  }

  // How many pixels of a box have a red component on the far side of the middle.
  int count_red(int x, int y, bool bright = true) const {
    int count = 0;
    for (const uint32_t pixel : box(x, y)) {
      count += pixel >> 24 != 0 && ((pixel >> 16 & 0xFF) > 128) == bright;
    }
    return count;
  }

  // The colour of a cell that lies exactly there, or 0.
  uint32_t cell(int x, int y) const {
    const bool exact =
        at(x, y) == at(x + 39, y + 24) && at(x + 40, y) >> 24 == 0 && at(x, y + 25) >> 24 == 0;
    return exact ? at(x, y) : 0;
  }

  int label_swap = 0;
  int width = 400;
  int height = 400;
  Block grid{2, 2, {1, 2, 3, 4}};
  std::vector<double> levels{0, 0, 0, 0};
  Buffer row_numbers, row_labels, column_numbers, column_labels;
  std::vector<int32_t> footers;
  Block top, left;
  std::array<Block, 4> below;
  Pixels pixels = Pixels(400 * 400, 0x12345678);
};

TEST_F(DataMap, ALevelGivesItsCellsColourAndInk) {
  const struct {
    double level;
    uint32_t colour;
  } cases[] = {
      {0, blue},          {-3, blue},         {std::numeric_limits<double>::quiet_NaN(), blue},
      {0.05, 0xFF006FFD}, {0.25, 0xFF00DCDC}, {0.35, 0xFF00F3B6},
      {0.5, 0xFF00FF00},  {0.75, 0xFFDCDC00}, {1, 0xFFFF0000},
      {7, 0xFFFF0000}};
  grid.values[2] = 888;
  for (const auto& [level, colour] : cases) {
    levels[2] = level;
    ASSERT_EQ(draw(0), 1600);
    EXPECT_EQ(cell(40, 56), colour) << level;
    EXPECT_EQ(cell(81, 30), blue);
    const bool white_ink = (colour & 0xFF) > 250;
    if (level < 0.5) {
      EXPECT_EQ(count_red(40, 56) > 10, white_ink) << level;
    }
  }
  EXPECT_GT(count_red(40, 56, false), 10);
  EXPECT_EQ(at(0, 0) >> 24, 0u);
}

TEST_F(DataMap, BlocksAndLabelsFindTheirPlaces) {
  top = {2, 1, {5, 6}};
  left = {2, 2, {5, 6, 7, 8}};
  below = {Block{2, 2, {5, 6, 7, 8}}, Block{0, 3}, Block{1, 1, {6}}, Block{1, 1, {7}}};
  row_numbers = row_labels = column_numbers = column_labels = {3, 255};
  footers = {11, 22};
  ASSERT_EQ(draw(), 1600);

  // The grid starts at 2 x 41 + 85, 2 x 27 + 57.
  const std::array<uint32_t, 3> cells[] = {
      {167, 111, blue}, {208, 137, blue}, {167, 0, cyan},   {167, 27, cyan},  {208, 0, 0},
      {0, 111, cyan},   {41, 137, cyan},  {208, 173, grey}, {259, 137, grey}, {167, 203, cyan},
      {208, 229, cyan}, {167, 255, cyan}, {167, 281, cyan}};
  for (const auto& [x, y, colour] : cells) EXPECT_EQ(cell(x, y), colour) << x << "," << y;
  EXPECT_EQ(at(167, 307) >> 24, 0u);

  // The left block lies column by column, the others row by row.
  EXPECT_EQ(box(0, 137), box(208, 203));
  EXPECT_EQ(box(41, 111), box(167, 229));
  EXPECT_EQ(box(167, 27), box(167, 255));
  EXPECT_NE(box(0, 137), box(41, 111));

  for (const auto& [x, y] : {std::pair{167, 54},
                             {167, 84},
                             {82, 111},
                             {122, 111},
                             {0, 203},
                             {0, 255},
                             {0, 281},
                             {167, 173}}) {
    EXPECT_GT(count_red(x, y), 5) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{208, 30}, {82, 137}, {122, 137}}) {
    EXPECT_EQ(count_red(x, y), 0) << x << "," << y;
  }

  const Pixels column_label = box(167, 84);
  EXPECT_NE(box(122, 111), column_label);
  label_swap = 1;
  draw();
  EXPECT_EQ(box(122, 111), column_label);
}

TEST_F(DataMap, LabelsAreDrawnOnlyOnAFreshBitmap) {
  column_numbers = {1, 2};
  draw(0);
  const Pixels first = box(40, 0);
  column_numbers = {7, 8};
  draw(0);
  EXPECT_EQ(box(40, 0), first);
  draw(1);
  EXPECT_NE(box(40, 0), first);

  column_numbers = {1, 2};
  width = 100;
  height = 60;
  EXPECT_EQ(draw(0), 400);
  EXPECT_EQ(box(40, 0), first);

  const uint64_t start_ms = platform::milliseconds();
  bridge.reset();
  EXPECT_LT(platform::milliseconds() - start_ms, 1000u);
}

TEST_F(DataMap, WhatCannotBeDrawnLeavesTheBufferAlone) {
  const Pixels before = pixels;
  for (const auto& size : {std::pair{0, 10}, {10, -1}, {-10, -10}, {100'000, 100'000}}) {
    std::tie(width, height) = size;
    EXPECT_EQ(draw(), 0);
  }
  width = height = 400;
  levels.clear();
  EXPECT_EQ(draw(), 0);
  EXPECT_TRUE(pixels == before);

  levels = {0, 0, 0, 0};
  top = left = below[1] = {INT32_MAX, INT32_MAX};
  EXPECT_EQ(draw(), 1600);
}

}  // namespace
}  // namespace vexa::test
