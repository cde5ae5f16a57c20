/*
 * Scores roughness from differences taken down the columns and then along the rows, which cancel
 * whatever a whole row or column adds. Every pattern first forms this metric image from a scratch
 * copy of the source, then adds up the values beyond the limits over the nodes that suit it. The
 * sum is capped to the range of the metric. The metric image stays with the caller, divided by the
 * metric divisor only for pattern 0.
 */
#include "ZNR50H/conditioning/noise_metric.h"

#include <numeric>

#include "ZNR50H/conditioning/partition.h"

namespace vexa::touch {
namespace {

constexpr int metric_divisor = 8;

// The rows first_row up to end_row of the metric image, each `length` values long, compare nodes
// that are `distance` columns apart.
struct Differences {
  int first_row;
  int end_row;
  int length;
  int distance;
};

Differences adjacent_differences(const MetricJob& job) {
  return {0, job.source.rows - 1, job.source.columns - 1, 1};
}

// The metric image has no last row.
Samples upper_rows(Image image) { return image.values.first((image.rows - 1) * image.columns); }

// Differences down the columns, and then along the rows.
void form_metric_image(const MetricJob& job, Differences differences) {
  // The nodes 10 12 above 15 17 give -5 -5 and then 0, as they differ only by row and column
  // offsets. Raising the 17 to 37 gives -5 -25 and then 20.
  const Image work = job.scratch;
  std::copy(job.source.values.begin(), job.source.values.end(), work.values.begin());
  if (job.normalization.config.normalize_metric) {
    apply_normalization(job.normalization, work.values, 0);
  }
  subtract(upper_rows(work), work.values, work.values.subspan(work.columns));

  // Positions that no difference reaches must not keep values of an earlier image.
  std::fill(job.metric.values.begin(), job.metric.values.end(), 0);
  // On a very narrow panel the length can be zero or negative, which is no valid span size.
  for (int row = differences.first_row; row < differences.end_row && differences.length > 0;
       ++row) {
    subtract(job.metric.row(row).first(differences.length), work.row(row),
             work.row(row).subspan(differences.distance));
  }
  subtract_metric_offsets(job.normalization, upper_rows(job.metric));
}

int capped(int sum) { return std::clamp(sum, 0, int{INT16_MAX}); }

// A value just beyond a limit scores only its excess.
int soft_score(int value, const MetricConfig& limits) {
  // With a high limit of 10, the value 11 scores 1 and 12 scores 2, but 13 scores its full 13.
  constexpr int soft_excess = 2;
  if (value > limits.high_limit) {
    return value - limits.high_limit <= soft_excess ? value - limits.high_limit : value;
  }
  if (value < limits.low_limit) {
    return limits.low_limit - value <= soft_excess ? limits.low_limit - value : -value;
  }
  return 0;
}

// The low limit itself scores, the high limit does not. With limits of -10 and 10, a difference of
// -80 scores 10, 80 scores 0 and 88 scores 11.
int hard_score(int difference, const MetricConfig& limits) {
  const int value = difference / metric_divisor;
  if (value > limits.high_limit) return value;
  return value <= limits.low_limit ? -value : 0;
}

NoiseMetric score_whole_image(const MetricJob& job) {
  int sum = 0;
  for (const int16_t value : upper_rows(job.metric)) sum += hard_score(value, job.limits);
  return {capped(sum)};
}

// Leaves the values divided.
int score_and_divide(Samples values, const MetricConfig& limits) {
  int sum = 0;
  for (int16_t& value : values) {
    value /= metric_divisor;
    sum += soft_score(value, limits);
  }
  return sum;
}

// Pattern 2 is rough along two edges, and around a cut-out in the first columns of rows 8 to 11.
void clear_pattern2_edges(Image metric) {
  const auto clear = [&](int row, int values) {
    // Small panels lack some of the rows named below.
    if (row < 0 || row >= metric.rows) return;
    std::fill_n(metric.row(row).begin(), std::min(values, metric.columns), 0);
  };
  clear(0, metric.columns);
  clear(1, 1);
  clear(8, 2);
  clear(9, 3);
  clear(10, 3);
  clear(11, 2);
  clear(metric.rows - 3, 1);
  clear(metric.rows - 2, metric.columns);
}

}  // namespace

NoiseMetric noise_metric_pattern0(const MetricJob& job) {
  form_metric_image(job, adjacent_differences(job));
  const Partition rows = partition_rows(job.metric.rows);
  const Partition columns = partition_columns(job.metric.columns);
  NoiseMetric metric;
  // Blocks are numbered row by row. A panel of 16 rows and 28 columns has 2 by 7 of them, and
  // block 9 covers rows 8 to 15 and columns 8 to 11. Blocks do not overlap, so no value is divided
  // twice.
  for (int block = 0; block < rows.count * columns.count; ++block) {
    const int left = columns.begin(block % columns.count);
    const int width = columns.end(block % columns.count) - left;
    const int end_row = rows.end(block / columns.count);
    for (int row = rows.begin(block / columns.count); row < end_row; ++row) {
      metric.blocks[block % metric.blocks.size()] +=
          score_and_divide(job.metric.row(row).subspan(left, width), job.limits);
    }
  }
  metric.value = capped(std::accumulate(metric.blocks.begin(), metric.blocks.end(), 0));
  return metric;
}

NoiseMetric noise_metric_pattern1(const MetricJob& job) {
  form_metric_image(job, adjacent_differences(job));
  const Image metric = job.metric;
  int sum = 0;
  // The differences fill rows 0 to rows - 2 and columns 0 to columns - 2; the outermost of these
  // are left out.
  for (int row = 1; row <= metric.rows - 3; ++row) {
    for (int column = 1; column <= metric.columns - 3; ++column) {
      if (is_pattern1_notch(row, column, metric.columns)) continue;
      sum += hard_score(metric.at(row, column), job.limits);
    }
  }
  return {capped(sum)};
}

NoiseMetric noise_metric_pattern2(const MetricJob& job) {
  form_metric_image(job, adjacent_differences(job));
  clear_pattern2_edges(job.metric);
  return score_whole_image(job);
}

NoiseMetric noise_metric_pattern3(const MetricJob& job) {
  // Column c is compared with c + 2 for c up to columns - 4, so the last column is never used.
  form_metric_image(job, {.first_row = 1,
                          .end_row = job.source.rows - 2,
                          .length = job.source.columns - 3,
                          .distance = 2});
  return score_whole_image(job);
}

}  // namespace vexa::touch
