#include "Tessell2/pipeline/class_table.h"

#include <algorithm>
#include <cstddef>

namespace vexa::engine {
namespace {

using enum ObjectClass;

constexpr int32_t unbounded = 100'000'000;

// clang-format off
constexpr std::array<ClassRanges, class_count> default_ranges{{
    // hover
    {{{60, 454}, {180, 2220}, {4, 20}, {50, 200}, {3, 6},
      {-200, 220}, {0, unbounded}, {0, unbounded}, {0, unbounded}, {0, 4}}},
    // stylus
    {{{50, 705}, {120, 2500}, {1, 10}, {35, 400}, {1, 4},
      {-400, 255}, {70, 6100}, {0, 5}, {3, 40}, {250, 10'000}}},
    // finger
    {{{501, 2100}, {2100, 40'000}, {3, 50}, {180, 1300}, {2, 13},
      {-500, 260}, {6000, 150'000}, {2, 13}, {1, 20}, {0, 700}}},
    // palm
    {{{525, 3000}, {3300, 80'000}, {51, 400}, {60, 1400}, {4, 100},
      {-500, 120}, {0, unbounded}, {1, unbounded}, {0, 11}, {0, unbounded}}},
    // eraser
    {{{290, 1244}, {900, 6800}, {6, 10}, {130, 501}, {2, 5},
      {52, 400}, {2000, 37'000}, {1, 8}, {2, 6}, {280, 550}}},
    // water
    {{{60, 2000}, {0, 400}, {10, 1200}, {0, 30}, {0, 4},
      {-1000, 300}, {3000, unbounded}, {8, 1'000'001}, {0, 200}, {100, 100'000}}},
}};
// clang-format on

constexpr ClassPriority pens_first{hover, water, stylus, eraser, finger, palm, no_match};
constexpr ClassPriority finger_first{hover, water, finger, stylus, eraser, palm, no_match};

ClassRanges& ranges_of(ClassTable& table, ObjectClass object_class) {
  return table.ranges[static_cast<size_t>(object_class)];
}

void widen(ClassRanges& ranges, const ClassRanges& to_cover) {
  for (int feature = 0; feature < feature_count; ++feature) {
    ranges[feature].low = std::min(ranges[feature].low, to_cover[feature].low);
    ranges[feature].high = std::max(ranges[feature].high, to_cover[feature].high);
  }
}

// The built-in ranges.
void classifier_mode_0(ClassTable& table) { table = init_classifier_tables(); }

// The built-in ranges, with either end of a pen taken for a finger.
void classifier_mode_1(ClassTable& table) {
  table = init_classifier_tables();
  table.priority = finger_first;
  widen(ranges_of(table, finger), ranges_of(table, stylus));
  widen(ranges_of(table, finger), ranges_of(table, eraser));
}

// The configured ranges, with everything but hover and water taken for a finger.
void classifier_mode_2(ClassTable& table) {
  table.priority = finger_first;
  ranges_of(table, finger).fill({-10'000'000, 10'000'000});
}

void match_features(const ClassTable& table, const FeatureVector& features, MatchFlags& flags) {
  for (int object_class = 0; object_class < class_count; ++object_class) {
    for (int feature = 0; feature < feature_count; ++feature) {
      const auto [low, high] = table.ranges[object_class][feature];
      flags[object_class][feature] = low <= features[feature] && features[feature] <= high;
    }
  }
}

}  // namespace

ClassTable init_classifier_tables() {
  return {.ranges = default_ranges, .match_flags = {}, .priority = pens_first};
}

void apply_classifier_startup_mode(ClassTable& table, int32_t mode) {
  switch (mode) {
    case 0: return classifier_mode_0(table);
    case 1: return classifier_mode_1(table);
    case 2: return classifier_mode_2(table);
  }
}

ObjectClass classify_blob(const ClassTable& table, const FeatureVector& features,
                          MatchFlags& flags) {
  match_features(table, features, flags);
  for (const ObjectClass candidate : table.priority) {
    if (candidate == no_match) break;
    const auto& matches = flags[static_cast<size_t>(candidate)];
    if (std::find(matches.begin(), matches.end(), 0u) == matches.end()) return candidate;
  }
  return no_match;
}

}  // namespace vexa::engine
