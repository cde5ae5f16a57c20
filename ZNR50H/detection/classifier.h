// Estimates from its shape how many touches each region of the reference level holds.
#pragma once

#include "ZNR50H/detection/class_history.h"
#include "ZNR50H/detection/fourier_resample.h"
#include "ZNR50H/detection/processor_config.h"
#include "ZNR50H/detection/segmentation.h"
#include "platform/file.h"

namespace vexa::touch {

struct ClassifierVerdict {
  bool recent = false;  // the rest describes this frame
  int region_count = 0;
  std::array<ClassValues, max_classified_regions> probabilities{};  // all 0: not classified
  float vote = 0;  // the largest log-probability of the last region classified
};

// The feature dump is for collecting training data. Past this size it takes no more lines, so that
// a configuration left with it on cannot fill the disk.
inline constexpr int64_t max_dump_bytes = int64_t{1} << 30;

struct RegionShapeClassifier {
  ClassifierVerdict verdict;
  ClassHistory history{};
  DftTables dft_tables{};
  platform::FileHandle feature_dump;  // network inputs, for training
  int64_t dump_bytes = 0;             // written to it so far
};

void create_classifier(RegionShapeClassifier& classifier);

// False if the method in use is described with sizes or indices outside its tables.
bool configure_classifier(RegionShapeClassifier& classifier, const ClassifierConfig& config);

// Leaves no recent verdict if the classifier is off, or the regions are too many or too large.
void run_classifier(RegionShapeClassifier& classifier, const ClassifierConfig& config,
                    SegmentationModule& segmentation);

// The log-probability that a level splits the regions rightly; 0 without a recent verdict.
float classification_score(const ClassifierVerdict& verdict, SegmentationModule& segmentation,
                           int level);

void end_dump_line(RegionShapeClassifier& classifier);

}  // namespace vexa::touch
