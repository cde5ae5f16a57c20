// How rough an image is. A bare panel is smooth, whatever its rows and columns add, so roughness
// betrays a finger: even one that was taken into the baseline, where no delta shows it. Each
// electrode pattern has nodes that are rough by nature and must be left out.
#pragma once

#include <array>

#include "ZNR50H/conditioning/image.h"
#include "ZNR50H/conditioning/normalization.h"

namespace vexa::touch {

struct NoiseMetric {
  int value = 0;  // 0 to 0x7FFF
  // Pattern 0 only: the score of each block. A panel with more blocks goes round again.
  std::array<int32_t, 20> blocks = {};
};

struct MetricJob {
  ConstImage source;
  Image scratch;
  Image metric;  // receives the metric image
  const MetricConfig& limits;
  const Normalization& normalization;
};

NoiseMetric noise_metric_pattern0(const MetricJob& job);
NoiseMetric noise_metric_pattern1(const MetricJob& job);
NoiseMetric noise_metric_pattern2(const MetricJob& job);
NoiseMetric noise_metric_pattern3(const MetricJob& job);

// The two nodes of pattern 1 that are inside the panel and behave as if on its border.
constexpr bool is_pattern1_notch(int row, int column, int columns) {
  return row == 1 && (column == 6 || column == columns / 2);
}

}  // namespace vexa::touch
