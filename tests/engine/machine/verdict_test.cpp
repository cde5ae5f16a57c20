// The arithmetic by which the self test judges a panel and a sweep chooses a setting, and the
// reports that carry the results.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tessell2/machine/measurement.h"
#include "Tessell2/machine/sweep.h"
#include "Tessell2/machine/test_summary.h"
#include "Tessell2/runtime/callbacks.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Checks the arithmetic behind verdicts and choices by calling the engine's functions directly,
// without a chip or a rig. Tables of inputs sit on both sides of each limit, and the expected
// words include the report's id and length. The first tests cover the self test's summaries, the
// next ones how a sweep picks its best setting and averages a group of lines. The last test
// registers callbacks that record what is sent and logged, then fills the report buffer to its
// limit.
template <typename Words16>
std::vector<int> signed_words(const Words16& words) {
  std::vector<int> values;
  for (const uint16_t word : words) values.push_back(wrap16(word));
  return values;
}

// The weakest pixel must reach 100, and no pixel may lie more than 40 % from the mean: 6000
// against 10000 passes, 5999 fails. Fractions travel as a whole part and ten-thousandths. For
// {100, 100, 101} the mean is 100.3333, sent as 100 and 3333, and the low end is -0.33 % off, sent
// as 0 and -33. With a mean below 1, as in the last case, the spread is reported as 0.
TEST(SignalSummary, JudgesTheWeakestPixelAndTheSpread) {
  const struct {
    std::vector<int16_t> difference;
    std::vector<int> words;  // verdict, min, max, then mean, low and high in two words each
  } cases[] = {
      {{100, 100, 101}, {0x0201, 100, 101, 100, 3333, 0, -33, 0, 66}},
      {{99, 100, 101}, {0x0202, 99, 101, 100, 0, 0, -100, 0, 100}},
      {{6000, 10000, 14000}, {0x0201, 6000, 14000, 10000, 0, 0, -4000, 0, 4000}},
      {{6000, 9999, 14001}, {0x0202, 6000, 14001, 10000, 0, 0, -4000, 0, 4001}},
      {{5999, 10001, 14000}, {0x0202, 5999, 14000, 10000, 0, 0, -4001, 0, 4000}},
      {{-500, 100, 1000}, {0x0202, -500, 1000, 200, 0, -3, -5000, 4, 0}},
      {{-32768, -32768, 32767}, {0x0202, -32768, 32767, -10923, 0, 1, 9999, -3, -9998}},
      {{-7, 0, 9}, {0x0202, -7, 9, 0, 6666, 0, 0, 0, 0}},
  };
  for (auto [difference, words] : cases) {
    words.insert(words.begin(), {0x0170, 9});
    EXPECT_EQ(signed_words(summarise_signal(TestKind::sense, difference)), words);
  }
}

TEST(PixelSummary, IgnoresWholeLinesAndJudgesTheBorderMoreLeniently) {
  constexpr int rows = 10;
  constexpr int cols = 6;
  const struct {
    int row, col, error;
    std::vector<int> words;  // verdict, border min and max, inner min and max
  } cases[] = {
      {4, 2, 0, {0x0301, 0, 0, 0, 0}},        {4, 2, 100, {0x0301, 0, 0, -100, 100}},
      {4, 2, 101, {0x0302, 0, 0, -101, 101}}, {0, 0, -300, {0x0301, -300, 0, 0, 0}},
      {0, 0, -301, {0x0302, -301, 0, 0, 0}},  {9, 5, 301, {0x0302, 0, 301, 0, 0}},
      {8, 4, 50, {0x0301, -50, 50, 0, 50}},
  };
  for (auto [row, col, error, words] : cases) {
    std::vector<int16_t> difference;
    // The ramp adds the same amount along any whole row or column, which cancels in the
    // differences between neighbours. What stays in the grid comes from the error alone.
    for (int i = 0; i < rows * cols; ++i) difference.push_back(700 * (i / cols) - 900 * (i % cols));
    // An error touches up to four cells with alternating signs. At 4, 2 they are all inner cells
    // and give -100 and 100; at the corner 0, 0 there is one border cell. At 8, 4 three cells lie
    // on the border and one inside, hence -50 and 50 against 0 and 50.
    difference[row * cols + col] += error;
    std::vector<int32_t> grid((rows - 1) * (cols - 1));
    evaluate_pixel_test(difference, rows, cols, grid);

    words.insert(words.begin(), {0x0171, 9});
    // The report has nine words after its length, of which five are listed in the cases; the rest
    // must be 0.
    words.resize(11);
    EXPECT_EQ(signed_words(summarise_pixel_grid(grid, rows, cols)), words) << row << ", " << col;
  }
}

TEST(PixelSummary, FailsACellThatItsReportCannotHold) {
  std::vector<int32_t> grid(9 * 5);
  // Cell 22 is row 4, column 2 of the grid, an inner one. Its low 16 bits are 0, so judging the
  // value after it was cut to a word would let it pass.
  grid[22] = 0x10000;
  EXPECT_EQ(summarise_pixel_grid(grid, 10, 6)[2], 0x0302);
}

// The best sum so far is kept without its fraction, while the new one is compared in full. Lowest
// over 10.9, 10.1, 10 keeps index 0, since neither later sum is below 10; over -10.9, -10.1, -10
// it moves to index 1, since -10.1 is below -10. An equal sum does not replace the best.
TEST(SweepChoice, ComparesEachSumWithTheTruncatedBest) {
  const struct {
    Goal goal;
    std::vector<float> sums;
    int best;
  } cases[] = {
      {Goal::nearest_zero, {-3.7f, 2.2f, -2.0f}, 1},
      {Goal::nearest_zero, {-3, 7, 2}, 2},
      {Goal::nearest_zero, {3.9f, 3.1f, -2.9f}, 2},
      {Goal::nearest_zero, {0, -0.5f, 0.2f}, 1},
      {Goal::lowest, {10.9f, 10.1f, 10}, 0},
      {Goal::lowest, {-10.9f, -10.1f, -10}, 1},
      {Goal::highest, {10.5f, 10.5f}, 1},
      {Goal::highest, {10, 10, 9}, 0},
      {Goal::highest, {-32768, -32767}, 1},
  };
  constexpr uint8_t one_group[] = {0, 1};
  for (const auto& [goal, sums, best] : cases) {
    const SweepRule rule{{-16, 15}, Lines::columns, one_group, goal};
    SweepProgress progress{.setting = -16};
    for (const float sum : sums) {
      progress.sums[0] = sum;
      // The choice is recorded as the current setting, so the setting may advance only afterwards.
      // Index 1 of a sweep from -16 is the setting -15.
      update_choices(rule, progress);
      ++progress.setting;
    }
    EXPECT_EQ(wrap16(progress.choices[0]), best - 16) << testing::PrintToString(sums);
  }
}

TEST(SweepGroups, AGroupWithoutChannelsHasAMeanOfZero) {
  FrameLayout layout;
  layout.rows = 2;
  layout.cols = 3;
  ChipConfiguration config{};
  config.row_array.fill(unused_channel);
  config.col_array.fill(unused_channel);
  // Channel 1 alone is wired on each side, to row 1 and column 2. Group 0 holds just channel 0 and
  // must yield 0 rather than divide by no pixels. The pixels are 1, 11, 21 and 31, 41, 51, so the
  // column averages 36 and the row 41.
  config.row_array[1] = 1;
  config.col_array[1] = 2;
  Frame frame{};
  for (int i = 0; i < layout.npix(); ++i) frame[i] = static_cast<int16_t>(10 * i + 1);

  constexpr uint8_t bounds[] = {0, 1, 2};
  const struct {
    Lines lines;
    TuningSum means[2];
  } cases[] = {
      {Lines::columns, {0, (21 + 51) / TuningSum{2}}},
      {Lines::rows, {0, (31 + 41 + 51) / TuningSum{3}}},
  };
  for (const auto& [lines, means] : cases) {
    const SweepRule rule{{0, 31}, lines, bounds, Goal::lowest};
    for (size_t group = 0; group < 2; ++group) {
      EXPECT_EQ(group_mean(rule, group, layout, config, frame), means[group]) << group;
    }
  }
}

// The callbacks are plain functions without a context argument, so what they record has to live
// outside the test.
std::vector<std::vector<uint16_t>> sent;
std::vector<std::string> lines;

int VEXA_CALL keep_report(int, const uint8_t* bytes, int length) {
  sent.emplace_back(length / 2);
  std::memcpy(sent.back().data(), bytes, sent.back().size() * 2);
  return 0;
}
void VEXA_CALL keep_line(const char* line) { lines.emplace_back(line); }

TEST(ResultReports, FillTheBufferToTheLastByteAndRefuseMore) {
  store_callbacks({.report_cb = keep_report, .log_cb = keep_line});
  const std::vector<uint8_t> data(8183, 0x11);
  const std::vector<int32_t> values(2045, 0x10007);
  // Elements of a braced list are evaluated from left to right, so the reports lie in sent in the
  // order of the cases. An odd last byte is dropped: 7 bytes go out as 3 words. Indexed values are
  // cut to their low word, 0x10007 to 7, though the refusal at 8194 bytes counts them at four
  // bytes each: 2045 * 4 + 14.
  const struct {
    int result;
    std::vector<uint16_t> head;  // from the leading 0 on; none if refused
    uint16_t last;
    size_t words;
  } cases[] = {
      {send_report(0x80EA, std::span(data).first(8182)), {0, 0x80EA, 4091, 0x1111}, 0x1111, 4094},
      {send_report(0x80EB, std::span(data).first(7)), {0, 0x80EB, 3, 0x1111}, 0x1111, 6},
      {send_report(0x80EA, data), {}, 0, 0},
      {send_indexed_report(0x80E7, 9, std::span(values).first(2044)),
       {0, 0x80E7, 2047, 1, 9, 2044},
       7,
       2050},
      {send_indexed_report(0x80E7, 9, values), {}, 0, 0},
  };
  store_callbacks({});

  auto report = sent.begin();
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, c.head.empty() ? -1 : 0);
    // A refused case sent nothing, so the iterator must stay where it is for the next case.
    if (c.head.empty()) continue;
    ASSERT_NE(report, sent.end());
    EXPECT_EQ(std::vector(report->begin(), report->begin() + c.head.size()), c.head);
    EXPECT_EQ(report->size(), c.words);
    EXPECT_EQ(report->back(), c.last);
    ++report;
  }
  EXPECT_EQ(report, sent.end());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("buffer size (8192) too less, cant send report(8193)!"),
            std::string::npos);
  EXPECT_NE(lines[1].find("buffer size(8192) too less, cant send report(8194)!"),
            std::string::npos);
}

}  // namespace
}  // namespace vexa::engine
