#include "ZNR50H/output/touch_shape.h"

#include <cmath>

#include "ZNR50H/detection/noise_level.h"
#include "common/fixed_point.h"
#include "common/portable_math.h"

namespace vexa::touch {
namespace {

constexpr float axis_factor = 2.828427f;  // makes an axis four standard deviations long

void filter_moments(RegionMoments& filtered, const RegionMoments& fresh, int64_t old_weight) {
  for (const auto sum :
       {&RegionMoments::mass, &RegionMoments::column, &RegionMoments::row,
        &RegionMoments::column_row, &RegionMoments::column_squared, &RegionMoments::row_squared}) {
    // Unsigned, because a weight outside 0 to 8 makes the sums grow without bound.
    const uint64_t mixed =
        static_cast<uint64_t>(filtered.*sum) * static_cast<uint64_t>(old_weight) +
        static_cast<uint64_t>(fresh.*sum) * static_cast<uint64_t>(8 - old_weight);
    filtered.*sum = static_cast<int64_t>(mixed) >> 3;
  }
}

int32_t axis_length(float doubled_variance) {
  return saturate32(int64_t{truncate32(std::sqrt(doubled_variance) * axis_factor)} * 10);
}

// Exchanged axes turn the ellipse by a right angle; an angle past one turns back instead.
int32_t turned_right_angle(int32_t degrees) {
  constexpr int32_t right_angle = 90;
  return degrees > right_angle ? degrees - right_angle : degrees + right_angle;
}

int32_t orientation_of(float covariance, float variance_difference, bool exchange_axes) {
  const auto angle = static_cast<float>(portable::atan2(2 * covariance, variance_difference));
  const int32_t degrees = truncate32(angle * -0.5f * 180 / 3.1415927f);
  return exchange_axes ? turned_right_angle(degrees) : degrees;
}

TouchShape shape_of(const RegionMoments& sums, const ProcessorConfig& config) {
  if (sums.mass <= 0) return {};
  const auto mean = [&](int64_t sum) {
    return static_cast<float>(sum) / static_cast<float>(sums.mass);
  };
  const float row = mean(sums.row);
  const float column = mean(sums.column);
  const float row_variance = mean(sums.row_squared) - row * row;
  const float column_variance = mean(sums.column_squared) - column * column;
  const float covariance = mean(sums.column_row) - column * row;

  const float difference = row_variance - column_variance;
  const float spread = std::sqrt(difference * difference + 4 * covariance * covariance);
  const float total = column_variance + row_variance;
  if (!(total - spread >= 0)) return {};
  return {.amplitude = saturate32((int64_t{config.shape.amplitude_scale} * wrap32(sums.mass)) >> 8),
          .orientation = orientation_of(covariance, difference, config.panel.exchange_axes),
          .valid = true,
          .major_axis = axis_length(total + spread),
          .minor_axis = axis_length(total - spread)};
}

}  // namespace

void estimate_touch_shape(ShapeState& state, const ProcessorConfig& config,
                          const SegmentationModule& segmentation, const TouchTable& table,
                          int noise_level, ReportTables& reports) {
  if (!config.shape.enable) return;
  for (int id = 0; id < id_count; ++id) {
    std::optional<RegionMoments>& filtered = state[id];
    const TrackedTouch* const touch = find_id(table.touches, id);
    // A later touch with this id is another finger, whose region must not be mixed with this one's.
    if (!touch) {
      filtered.reset();
      continue;
    }
    // A forced-tentative report, a weak peak and a noisy frame have no shape, and leave the sums.
    if (!find_id(reports, id)->shown() || touch->kind == TouchKind::weak_peak ||
        is_noisy(noise_level)) {
      continue;
    }
    if (!is_reportable(touch->state)) {
      filtered.reset();
      continue;
    }

    // A coasting touch has no region in this frame, and keeps its sums.
    if (touch->state == TouchState::confirmed) {
      const RegionMoments fresh = region_moments(segmentation, touch->level, touch->region);
      if (filtered) {
        filter_moments(*filtered, fresh, config.shape.filter_weight);
      } else {
        filtered = fresh;
      }
    }
    if (filtered) find_id(reports, id)->points[0].shape = shape_of(*filtered, config);
  }
}

}  // namespace vexa::touch
