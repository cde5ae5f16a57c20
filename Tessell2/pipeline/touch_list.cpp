/*
 * Sifts a frame's blobs by energy, by peak and, when there is no noise, by hovering, and turns
 * those that pass into touches with a position. Both thresholds are worked out once for the frame,
 * from the settings and its strongest signals. Each blob is tested before it is located, because
 * locating divides by its energy.
 */
#include "Tessell2/pipeline/touch_list.h"

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Counts.
constexpr int max_peak_threshold = 400;
constexpr int max_hovering_peak = 500;
constexpr int max_hovering_frame_peak = 600;
constexpr int32_t max_touch_energy = 20'000;

// In noise a touch must measure up to the strongest one, by its peak and by its energy.
int peak_threshold(const FrameLevels& levels, const TouchConfig& config) {
  if (levels.sensitivity_high) return config.Stylus_peak_min;
  // A frame peak of 600 asks for more than 300, unless Stylus_peak_min is higher. The cap of 400
  // limits that setting too.
  const int half_peak = low16(levels.frame_peak) >> 1;
  return std::min(std::max<int>(config.Stylus_peak_min, half_peak), max_peak_threshold);
}

uint32_t energy_threshold(const BlobList& blobs, const FrameLevels& levels,
                          const TouchConfig& config) {
  const uint32_t configured = low32(config.Finger_Energy_Min);
  if (levels.sensitivity_high) return configured;
  uint32_t strongest = 0;
  for (const Blob& blob : blobs) strongest = std::max(strongest, low32(blob.energy));
  // The threshold jumps once the strongest blob exceeds four times the setting: with 1000 set, a
  // strongest of 4000 leaves 1000, but 4004 makes it 2002.
  return configured < strongest >> 2 ? strongest >> 1 : configured;
}

// A finger above the glass makes a blob that is wide for its height.
bool hovers(const Blob& blob, const FrameLevels& levels, const TouchConfig& config) {
  if (!levels.sensitivity_high || blob.peak > max_hovering_peak ||
      levels.frame_peak > max_hovering_frame_peak) {
    return false;
  }
  constexpr std::array<uint16_t, 5> size_steps{4, 5, 6, 8, 12};  // pixels
  // Counts the steps that the blob has reached: 3 pixels give 0, 7 give 3, and 12 or more give 5,
  // so HoverLiftPeak_Thd needs six entries.
  const auto size =
      std::upper_bound(size_steps.begin(), size_steps.end(), blob.pixel_count) - size_steps.begin();
  return blob.peak <= config.HoverLiftPeak_Thd[size];
}

// From the finger's tables, whichever tables the sensitivity has made current.
int16_t centroid(uint32_t moment, int32_t energy, const CompTable& finger_table) {
  return wrap16((int64_t{moment} * pitch << variant::moment_shift) / energy +
                finger_table.start_value);
}

Position locate(const Blob& blob, PixelGrid grid, const EdgeLimits& edges,
                const TouchConfig& config) {
  Position position{.y = centroid(blob.row_moment, blob.energy, config.comp_y_finger),
                    .x = centroid(blob.col_moment, blob.energy, config.comp_x_finger)};
  interpolate_peak_position(position, edges, grid, config.MTC_bitmap);
  return {.y = linearize_edge_coordinate(position.y, edges.y),
          .x = linearize_edge_coordinate(position.x, edges.x)};
}

}  // namespace

TouchList build_touch_list(const BlobList& blobs, PixelGrid grid, const FrameLevels& levels,
                           const EdgeLimits& edges, const TouchConfig& config) {
  const int peak_to_pass = peak_threshold(levels, config);
  // At least 1, so that no blob of zero energy reaches the division in centroid, even if
  // Finger_Energy_Min is 0.
  const uint32_t least_energy = std::max(energy_threshold(blobs, levels, config), uint32_t{1});

  TouchList touches;
  for (const Blob& blob : blobs) {
    if (low32(blob.energy) < least_energy || blob.peak <= peak_to_pass) continue;
    if (hovers(blob, levels, config)) continue;
    // This id is just the place in the list, until assign_tracks overwrites it.
    touches.push({.id = low8(touches.size()),
                  .position = locate(blob, grid, edges, config),
                  .energy = low16(std::min(blob.energy, max_touch_energy)),
                  .pixel_count = blob.pixel_count});
  }
  return touches;
}

}  // namespace vexa::engine
