/*
 * Looks for long runs of in-band values that lie side by side on several lines, first along the
 * rows and then along the columns. Both directions share one search, which sees the image through
 * a pair of strides. An image with too many disturbed nodes is turned down before any line is
 * examined.
 */
#include "ZNR50H/conditioning/line_noise.h"

#include "ZNR50H/config/conditioning_config.h"

namespace vexa::touch {
namespace {

constexpr Band stripe_band = {100, 1000};
constexpr int row_stripe_length = 11;
constexpr int column_stripe_length = 9;
constexpr int stripe_overlap = 5;
constexpr int most_disturbed_lines = 3;

// The rows or the columns of an image.
struct Lines {
  // Value i of a line is at line * line_stride + i * value_stride; swapping the strides turns rows
  // into columns.
  ConstSamples values;
  int count;
  int length;
  int line_stride;
  int value_stride;
};

struct Stretch {
  int begin = 0;
  int end = 0;

  int length() const { return end - begin; }
};

// Of equally long runs the first wins. A line without in-band values gives an empty stretch.
Stretch widest_run(const Lines& lines, int line) {
  Stretch widest;
  Stretch run;
  for (int i = 0; i < lines.length; ++i) {
    run.end = i + 1;
    if (!stripe_band.holds(lines.values[line * lines.line_stride + i * lines.value_stride])) {
      run.begin = run.end;
    }
    if (run.length() > widest.length()) widest = run;
  }
  return widest;
}

bool find_stripe_pattern(const Lines& lines, int stripe_length, int disturbed_nodes) {
  if (disturbed_nodes > most_disturbed_lines * lines.length) return false;
  int stripes = 0;
  Stretch previous;
  for (int line = 0; line < lines.count; ++line) {
    const Stretch run = widest_run(lines, line);
    if (run.length() < stripe_length) continue;
    // Only neighbouring stripes are compared, and the lines between them may be quiet. Runs 0 to
    // 11 and 7 to 18 share 4 values, which is too few and rejects the whole pattern.
    const Stretch overlap = {std::max(run.begin, previous.begin), std::min(run.end, previous.end)};
    if (stripes > 0 && overlap.length() < stripe_overlap) return false;
    previous = run;
    ++stripes;
  }
  return stripes > 1;
}

}  // namespace

bool detect_line_noise(ConstImage delta) {
  // Values beyond the upper end of the band count as disturbed too.
  const int disturbed =
      count_above(delta.values, stripe_band.low) + count_below(delta.values, -stripe_band.low);
  const Lines rows = {delta.values, delta.rows, delta.columns, delta.columns, 1};
  const Lines columns = {delta.values, delta.columns, delta.rows, 1, delta.columns};
  return find_stripe_pattern(rows, row_stripe_length, disturbed) ||
         find_stripe_pattern(columns, column_stripe_length, disturbed);
}

}  // namespace vexa::touch
