// The bounds by which the object classifier sorts blobs.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::engine {

enum class ObjectClass : uint8_t { hover, stylus, finger, palm, eraser, water, no_match };
inline constexpr int class_count = 6;
inline constexpr int feature_count = 10;

struct FeatureRange {
  int32_t low;
  int32_t high;
};

struct ClassTable {
  std::array<std::array<FeatureRange, feature_count>, class_count> ranges;
};

// The built-in table.
ClassTable init_classifier_tables();

// Runs classifier_mode_0, 1 or 2; any other mode leaves the table as it was loaded.
void apply_classifier_startup_mode(ClassTable& table, int32_t mode);

}  // namespace vexa::engine
