/*
 * Clears small values from the frame, labels and measures the blobs that are left, and has each
 * classified by a row of features. One blob of water is enough to cut the whole frame by a high
 * threshold. The steps share the caller's pixels and change them in place, so the features must be
 * taken after the small values have gone and before the cut.
 */
#include "Tessell2/pipeline/water.h"

#include <cstdlib>

#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// Counts.
constexpr int16_t firm_touch = 900;
constexpr int faint_peak = 4;

// What a feature is where it cannot be measured.
constexpr int32_t no_quotient = 100;
constexpr int32_t no_energy_ratio = 1'000'000;
constexpr int32_t no_peakiness = 20;
constexpr int32_t no_9pixel_peakiness = 1000;
constexpr int32_t no_l_shape = -400;
constexpr int32_t too_faint_for_l_shape = -1000;

// The pixels around a peak, by their distance in the frame: beside the first and the last column
// lies the other end of the neighbouring row. Beyond the frame lies 0.
struct Surroundings {
  Samples pixels;
  int centre;
  int cols;

  int at(int offset) const {
    // Both sides are signed here, so a negative index fails the first test instead of turning into
    // a huge unsigned one.
    const int index = centre + offset;
    return index >= 0 && index < std::ssize(pixels) ? pixels[index] : 0;
  }
  // Up, left, down, right.
  std::array<int, 4> straight() const { return {-cols, -1, cols, 1}; }
  std::array<int, 4> diagonal() const { return {-cols - 1, -cols + 1, cols - 1, cols + 1}; }
};

struct Arm {
  int direction = 0;  // an index into Surroundings::straight()
  int value = 0;      // 0 if there is no arm
};

int32_t compute_blob_peakiness(const Blob& blob, int32_t energy) {
  // The rest is tested after it is cut to 16 bits, so the divisor cannot be 0. Peak 300 and energy
  // 900 leave 600, which gives 3000 / 600 = 5.
  const int16_t rest = wrap16(energy - blob.peak);
  return rest == 0 || blob.pixel_count == 1 ? no_peakiness : std::abs(blob.peak * 10 / rest);
}

int32_t compute_blob_9pixel_peakiness(const Blob& blob, const Surroundings& around) {
  int sum = 0;
  for (const int offset : around.straight()) sum += around.at(offset);
  for (const int offset : around.diagonal()) sum += around.at(offset);
  // Sums from -7 to 7 round to a mean of 0, which is replaced by 1 as the divisor. Peak 500 over a
  // mean of 200 gives 250.
  const int mean = sum / 8;
  const int32_t peakiness = std::abs(blob.peak * 100 / (mean != 0 ? mean : 1));
  return peakiness != 0 ? peakiness : no_9pixel_peakiness;
}

// The largest positive neighbour in the open directions; of equals, the first.
Arm strongest_arm(const Surroundings& around, const std::array<bool, 4>& open) {
  Arm arm;
  for (int direction = 0; direction < 4; ++direction) {
    const int value = around.at(around.straight()[direction]);
    // Starting from 0 with a strict comparison keeps zero and negative neighbours from becoming an
    // arm.
    if (open[direction] && value > arm.value) arm = {direction, value};
  }
  return arm;
}

// High if the peak has two strong neighbours at a right angle, and no others.
int32_t compute_blob_l_shape(const Blob& blob, const Surroundings& around, int rows) {
  const int peak = blob.peak;
  if (peak == 0) return no_l_shape;
  // Negative peaks end here too, so the percentages below divide by at least 5.
  if (peak <= faint_peak) return too_faint_for_l_shape;

  const Node node = blob.peak_node;
  const Arm first = strongest_arm(
      around, {node.row > 0, node.col > 0, node.row < rows - 1, node.col < around.cols - 1});
  const bool upright = first.direction % 2 == 0;
  // Only the two directions across the first arm are open, which forces the right angle.
  const Arm second = strongest_arm(around, {!upright, upright, !upright, upright});
  if (first.value == 0 || second.value == 0 || second.value < peak / 8) return no_l_shape;

  const auto percent = [peak](int value) { return value * 100 / peak; };
  const std::array<int, 4> straight = around.straight();
  // With peak 1000, 800 above, 600 to the left and 0 elsewhere, the arms add 80 and 60 to the 100,
  // which makes 240.
  int32_t score = 100;
  for (const int offset : around.diagonal()) score -= percent(around.at(offset));
  for (int direction = 0; direction < 4; ++direction) {
    const int value = around.at(straight[direction]);
    const bool is_arm = direction == first.direction || direction == second.direction;
    score += is_arm ? 100 + percent(value - peak) : -percent(value);
  }
  // The pixel in the angle between the arms counts twice, here and among the diagonals, so a
  // filled corner costs more than the other three.
  return score - percent(around.at(straight[first.direction] + straight[second.direction]));
}

void zero_near_zero(MutableSamples pixels, int16_t threshold) {
  if (threshold <= 0) return;
  // Both bounds are exclusive: a threshold of 50 clears -49 to 49 and keeps -50 and 50.
  const int16_t negative_threshold = wrap16(-threshold);
  for (int16_t& pixel : pixels) {
    pixel = pixel > negative_threshold && pixel < threshold ? int16_t{0} : pixel;
  }
}

}  // namespace

FeatureVector compute_blob_features(const Blob& blob, PixelGrid grid) {
  // A negative total counts as 0, which makes the mean 0 and selects no_energy_ratio below.
  const int32_t energy = std::max(blob.energy, 0);
  const Surroundings around{grid.pixels, grid.index(blob.peak_node.row, blob.peak_node.col),
                            grid.cols};
  return {
      blob.peak,
      energy,
      blob.pixel_count,
      blob.pixel_count != 0 ? energy / blob.pixel_count : no_quotient,
      blob.peak != 0 ? energy / blob.peak : no_quotient,
      compute_blob_l_shape(blob, around, grid.rows),
      wrap32(blob.energy_square_sum),
      energy != 0 ? wrap32(blob.energy_square_sum / low32(energy)) : no_energy_ratio,
      compute_blob_peakiness(blob, energy),
      compute_blob_9pixel_peakiness(blob, around),
  };
}

void reject_water_and_large_objects(BlobTables& tables, PixelGrid grid, int16_t threshold,
                                    const ClassTable& classes, std::optional<MatchFlags>& flags) {
  zero_near_zero(grid.pixels, threshold);
  const BlobList blobs = measure_blobs(tables, grid, label_blobs(tables, grid));
  bool wet = false;
  for (const Blob& blob : blobs) {
    const FeatureVector features = compute_blob_features(blob, grid);
    // No early exit at the first water: the later blobs must still replace the flags.
    wet |= classify_blob(classes, features, flags.emplace()) == ObjectClass::water;
  }
  if (wet) threshold_frame(grid.pixels, firm_touch - 1);
}

}  // namespace vexa::engine
