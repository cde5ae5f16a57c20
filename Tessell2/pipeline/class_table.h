// The object classifier: the bounds by which it sorts blobs, and the sorting.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::engine {

enum class ObjectClass : uint8_t { hover, stylus, finger, palm, eraser, water, no_match };
inline constexpr int class_count = 6;  // those that have ranges
inline constexpr std::array<const char*, class_count + 1> class_names{
    "HOVER", "STYLUS", "FINGER", "PALM", "ERASER", "WATER", "NO_MATCH"};

// What is measured of a blob, in this order, as the table describes each range.
inline constexpr int feature_count = 10;
inline constexpr std::array<const char*, feature_count> feature_descriptions{
    "Peak Value",
    "Energy Value",
    "Number of PIXELS in blob",
    "ratio of Energy to base area",
    "ratio of Energy to Peak Value",
    "likeness of shape to letter L",
    "sum of square of each pixel in blob",
    "ratio of sum of energy squared to sum of energy of pixels in blob",
    "ratio of the peak to the average of the rest",
    "ratio of the peak to the 8 adjacent pixels"};
using FeatureVector = std::array<int32_t, feature_count>;

// Both bounds belong to the range.
struct FeatureRange {
  int32_t low;
  int32_t high;
};

using ClassRanges = std::array<FeatureRange, feature_count>;
using ClassPriority = std::array<ObjectClass, class_count + 1>;  // no_match comes last

// For each class and feature, 1 if a blob lies in that range.
using MatchFlags = std::array<std::array<uint32_t, feature_count>, class_count>;

struct ClassTable {
  std::array<ClassRanges, class_count> ranges;
  MatchFlags match_flags;  // as a binary configuration file carries them
  ClassPriority priority;
};

// The built-in table.
ClassTable init_classifier_tables();

// Runs classifier_mode_0, 1 or 2; any other mode leaves the table as it was loaded.
void apply_classifier_startup_mode(ClassTable& table, int32_t mode);

// The first class of the priority list whose ranges hold all the features, or no_match.
ObjectClass classify_blob(const ClassTable& table, const FeatureVector& features,
                          MatchFlags& flags);

}  // namespace vexa::engine
