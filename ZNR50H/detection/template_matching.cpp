/*
 * Scores a region's image against stored templates and gives the best score of each class.
 * `match_templates` turns the image into one row of fixed-point features, its size followed by a
 * resampled grid of constant norm, and compares that row with the templates of each class. A score
 * is minus the template's offset, less a weighted sum of squared differences, so a closer template
 * scores higher. The configuration must have passed `templates_are_valid`, because the template
 * counts and the upper limit of the grid size are not checked again when matching.
 */
#include "ZNR50H/detection/template_matching.h"

#include <cmath>
#include <limits>

#include "common/fixed_list.h"
#include "common/fixed_point.h"

namespace vexa::touch {
namespace {

constexpr float lowest_score = std::numeric_limits<float>::lowest();
constexpr float grid_norm = 128;
constexpr float least_divisor = 0.000001f;
constexpr int feature_unit = 64;

// The box's height and width, then the grid; all in 1/64.
using Features = FixedList<int16_t, template_length>;
static_assert(2 + max_grid_size * max_grid_size <= template_length);

Features shape_features(const DftTables& tables, const RegionImage& image, int grid_size) {
  std::array<float, max_grid_size * max_grid_size> buffer;
  const auto grid = std::span(buffer).first(grid_size * grid_size);
  resample_profiles(tables, image, grid_size, grid);

  // Scaling to a norm of 128 makes the match independent of signal strength and bounds a grid
  // feature at 128 * 64 = 8192, within 16 bits. A nearly blank grid is divided by 1 instead of by
  // almost zero, and its values truncate to 0.
  float energy = 0;
  for (const float value : grid) energy += value * value;
  float divisor = std::sqrt(energy) / grid_norm;
  if (divisor < least_divisor) divisor = 1;

  Features features;
  features.push(wrap16(image.height * feature_unit));
  features.push(wrap16(image.width * feature_unit));
  for (const float value : grid) features.push(wrap16(truncate32(value / divisor * feature_unit)));
  return features;
}

// The terms go, in alternate pairs, into two 32-bit sums that are rounded separately.
float weighted_distance(const Features& features, std::span<const int16_t> pattern,
                        std::span<const uint16_t> weights, int16_t offset) {
  std::array<uint32_t, 2> sums{};
  for (int i = 0; i < features.size(); ++i) {
    const int64_t difference = features[i] - pattern[i];
    // With a difference of 64, which is 1.0, and a weight of 64, the term is (4096 >> 7) * 64 =
    // 2048 and lowers the score by 0.5.
    sums[i / 2 % 2] += low32(weights[i] * wrap16((difference * difference) >> 7));
  }
  return static_cast<float>(-offset) - static_cast<float>(sums[0] >> 6) / 64 -
         static_cast<float>(sums[1] >> 6) / 64;
}

template <int capacity>
float class_score(const ClassTemplates<capacity>& templates, const Features& features) {
  float best = lowest_score;
  for (int index = 0; index < templates.count; ++index) {
    // Templates lie `template_length` apart even if a smaller grid uses fewer features; the rest
    // of the row is not read.
    const int start = index * template_length;
    best = std::max(best, weighted_distance(features, std::span(templates.features).subspan(start),
                                            std::span(templates.weights).subspan(start),
                                            templates.offsets[index]));
  }
  return best;
}

template <int capacity>
bool fits(const ClassTemplates<capacity>& templates) {
  return templates.count <= capacity;
}

}  // namespace

bool templates_are_valid(const ClassifierConfig& config) {
  // Without templates there is nothing to match, so a grid size that cannot be resampled is then
  // accepted.
  const int templates = config.one_touch.count + config.two_touches.count +
                        config.three_touches.count + config.four_touches.count;
  return config.grid_size <= max_grid_size && (templates == 0 || can_resample(config.grid_size)) &&
         fits(config.one_touch) && fits(config.two_touches) && fits(config.three_touches) &&
         fits(config.four_touches);
}

std::optional<ClassValues> match_templates(const ClassifierConfig& config, const DftTables& tables,
                                           const RegionImage& image, bool score_one_touch) {
  if (!can_resample(image.height) || !can_resample(image.width) ||
      !can_resample(config.grid_size)) {
    return std::nullopt;
  }
  const Features features = shape_features(tables, image, config.grid_size);
  return ClassValues{score_one_touch ? class_score(config.one_touch, features) : lowest_score,
                     class_score(config.two_touches, features),
                     class_score(config.three_touches, features),
                     class_score(config.four_touches, features)};
}

}  // namespace vexa::touch
