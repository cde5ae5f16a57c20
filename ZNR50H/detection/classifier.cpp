/*
 * Gives each region of the reference level a set of class values, and later uses them to score how
 * well a level splits those regions. run_classifier copies a region's signal into a small image
 * and passes it either to the networks or to template matching, where a history kept between
 * frames smooths the scores. Both ways fill the verdict, which classification_score reads, so it
 * has to run after run_classifier in the same frame. create_classifier must have built the DFT
 * tables before templates are matched.
 */
#include "ZNR50H/detection/classifier.h"

#include <cstdio>

#include "ZNR50H/detection/networks.h"
#include "ZNR50H/detection/regions.h"
#include "ZNR50H/detection/template_matching.h"
#include "common/portable_math.h"

namespace vexa::touch {
namespace {

constexpr const char* feature_dump_name = "1F_.dat";
// A line of inputs, each below 1 in magnitude: "-0.123456 " 400 times, and its end.
constexpr int64_t max_dump_line_bytes = int64_t{10} * max_network_inputs + 1;
constexpr int blending_frames = 29;
// The two weights add up to 1, so a steady score stays where it is. A stored -4 and a new -2 blend
// to -3.6.
constexpr float old_score_weight = 0.8f;
constexpr float new_score_weight = 0.2f;

// invert_enable flips the meaning of the count network's switch: the classifier runs when just one
// of the two is set. Templates are therefore reached only with invert_enable set and both networks
// off.
bool is_enabled(const ClassifierConfig& config) {
  return config.count_network.enable != config.invert_enable;
}

bool uses_networks(const ClassifierConfig& config) {
  return config.count_network.enable || config.gate_network.enable;
}

// One region that is too large, or one region too many, rejects the whole frame. The later steps
// rely on this, as copy_image and the verdict's arrays do no bounds checks of their own.
bool classify_prepare(std::span<const RegionStats> regions) {
  return !regions.empty() && std::ssize(regions) <= max_classified_regions &&
         std::all_of(regions.begin(), regions.end(), [](const RegionStats& region) {
           return region.box.height() * region.box.width() <= max_image_nodes;
         });
}

// Packs the box row by row without gaps, so the image's width is also its stride. The last row and
// column are included.
RegionImage copy_image(const SegmentationModule& segmentation, const NodeBox& box) {
  RegionImage image{box.height(), box.width()};
  auto value = image.values.begin();
  for (int row = box.first_row; row <= box.last_row; ++row) {
    for (int column = box.first_column; column <= box.last_column; ++column) {
      *value++ = segmentation.signal(row, column);
    }
  }
  return image;
}

// A dump that is not open has no room, so callers need no null check before they write.
bool dump_has_room(const RegionShapeClassifier& classifier, int64_t bytes) {
  return classifier.feature_dump && classifier.dump_bytes <= max_dump_bytes - bytes;
}

void dump_input(RegionShapeClassifier& classifier, const NetworkInput& input) {
  // Room for the longest line is required up front, so that the size limit cannot cut a line in
  // the middle.
  if (!dump_has_room(classifier, max_dump_line_bytes)) return;
  for (const float value : input) {
    const int written = std::fprintf(classifier.feature_dump.get(), "%f ", value);
    if (written > 0) classifier.dump_bytes += written;
  }
  end_dump_line(classifier);
}

float largest_of(const ClassValues& values) {
  return *std::max_element(values.begin(), values.end());
}

void classify_by_networks(RegionShapeClassifier& classifier, const ClassifierConfig& config,
                          const RegionImage& image, ClassValues& probabilities) {
  const NetworkInput input = network_input(image);
  dump_input(classifier, input);
  probabilities = network_probabilities(config, input);
  classifier.verdict.vote = static_cast<float>(portable::log(largest_of(probabilities)));
}

void blend_scores(ClassValues& scores, const ClassValues& before) {
  for (int k = 0; k < class_count; ++k) {
    scores[k] = old_score_weight * before[k] + new_score_weight * scores[k];
  }
}

// A negative offset can lift scores above 0. They then come down together, and keep their order.
ClassValues probabilities_of(ClassValues scores) {
  // With scores 0.5 and -0.5 the excess is 0.5, and they become 1 and 0.37. Scores that are all
  // negative are left as they are, so a poor fit keeps a small sum, which likelihood_of looks for.
  const float excess = std::max(largest_of(scores), 0.0f);
  for (float& score : scores) score = static_cast<float>(portable::exp(score - excess));
  return scores;
}

// Once a region has settled, a single touch is what is left when no other class fits it.
// `unsettled` says whether the frame has had a region that has not.
void classify_by_templates(RegionShapeClassifier& classifier, const ClassifierConfig& config,
                           const RegionImage& image, const NodeBox& box, bool& unsettled,
                           ClassValues& probabilities) {
  const RegionFeatures features = region_profile_features(image, box);
  // Matching comes before adding, or a new region would match its own entry. With a full history
  // `entry` is null, and the region is still scored but not remembered.
  ClassifiedRegion* const known = match_classified(classifier.history, config, features);
  ClassifiedRegion* const entry = known ? known : add_classified(classifier.history, features);
  const bool blending = known && (known->frames_seen <= blending_frames || config.feature_dump);
  // The flag is shared by the frame's regions: once one is unsettled, those after it are matched
  // as unsettled too.
  unsettled = unsettled || !known || blending;

  auto scores = match_templates(config, classifier.dft_tables, image, unsettled);
  if (!scores) return;
  // `known` and `entry` are the same object here, so the old scores must be blended in before they
  // are overwritten. What is stored is the blend, which makes it a running average.
  if (blending) blend_scores(*scores, known->scores);
  if (entry) entry->scores = *scores;
  probabilities = probabilities_of(*scores);
  classifier.verdict.vote = largest_of(*scores);
}

void classify_regions(RegionShapeClassifier& classifier, const ClassifierConfig& config,
                      const SegmentationModule& segmentation,
                      std::span<const RegionStats> regions) {
  // Regions past max_regions keep probabilities of 0 but still count in the verdict. likelihood_of
  // then gives them 0.75 for one touch.
  const int count = std::min<int>(classifier.verdict.region_count, config.max_regions);
  bool unsettled = false;
  for (int index = 0; index < count; ++index) {
    const NodeBox& box = regions[index].box;
    const RegionImage image = copy_image(segmentation, box);
    ClassValues& probabilities = classifier.verdict.probabilities[index];
    if (uses_networks(config)) {
      classify_by_networks(classifier, config, image, probabilities);
    } else {
      classify_by_templates(classifier, config, image, box, unsettled, probabilities);
    }
  }
  // This waits until the loop is done, since an entry may be matched by the last region.
  end_history_frame(classifier.history);
}

// A region that fits no class is taken for one touch.
float likelihood_of(ClassValues probabilities, int touches) {
  constexpr float assumed = 0.75f;
  constexpr float fits_some_class = 0.9f;
  constexpr float fits_no_class = 0.1f;
  const float sum = probabilities[0] + probabilities[1] + probabilities[2] + probabilities[3];
  // At 0 touches the region has vanished at the level in question. A sum of 0.95 is returned as it
  // is, while 0.4 gives 0.75.
  if (touches == 0) return sum < fits_some_class ? assumed : sum;
  if (sum < fits_no_class) probabilities[0] = assumed;
  return probabilities[std::min(touches, class_count) - 1];
}

}  // namespace

void create_classifier(RegionShapeClassifier& classifier) {
  build_dft_tables(classifier.dft_tables);
}

bool configure_classifier(RegionShapeClassifier& classifier, const ClassifierConfig& config) {
  const bool valid =
      uses_networks(config) ? networks_are_valid(config) : templates_are_valid(config);
  // Bad tables are refused only if the classifier is on. The refusal comes before the dump is
  // opened, which would empty an existing file.
  if (is_enabled(config) && !valid) return false;
  if (config.feature_dump) classifier.feature_dump.reset(std::fopen(feature_dump_name, "w"));
  return true;
}

void run_classifier(RegionShapeClassifier& classifier, const ClassifierConfig& config,
                    SegmentationModule& segmentation) {
  // When off, the verdict is left alone; detect_touches has already cleared `recent`.
  if (!is_enabled(config)) return;
  classifier.verdict = {};
  const auto regions = region_statistics(segmentation, segmentation.reference_level);
  if (!classify_prepare(regions)) return;
  classifier.verdict.recent = true;
  classifier.verdict.region_count = static_cast<int>(regions.size());
  classify_regions(classifier, config, segmentation, regions);
}

float classification_score(const ClassifierVerdict& verdict, SegmentationModule& segmentation,
                           int level) {
  if (!verdict.recent) return 0;
  float score = 0;
  for (int region = 0; region < verdict.region_count; ++region) {
    // Up to the reference level a region counts as one touch. Above it, the count is the number of
    // regions it breaks into at that level.
    const int touches = level <= segmentation.reference_level
                            ? 1
                            : link_regions_across_levels(segmentation, region, level).size();
    // Adding logarithms multiplies the likelihoods: regions at 0.9 and 0.5 give -0.11 - 0.69 =
    // -0.80.
    score +=
        static_cast<float>(portable::log(likelihood_of(verdict.probabilities[region], touches)));
  }
  return score;
}

void end_dump_line(RegionShapeClassifier& classifier) {
  if (!dump_has_room(classifier, 1)) return;
  if (std::fputc('\n', classifier.feature_dump.get()) != EOF) ++classifier.dump_bytes;
}

}  // namespace vexa::touch
