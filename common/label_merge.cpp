/*
 * Finds the smallest class among the neighbours, then folds their other classes into it.
 */
#include "common/label_merge.h"

#include <algorithm>

namespace vexa {

uint16_t merge_label_equivalences(std::span<const uint16_t> neighbours, uint16_t next_label,
                                  std::span<uint8_t> classes) {
  uint8_t merged = 0;
  for (const uint16_t label : neighbours) {
    if (label != 0 && (merged == 0 || classes[label - 1] < merged)) merged = classes[label - 1];
  }
  for (const uint16_t label : neighbours) {
    if (label == 0) continue;
    const uint8_t absorbed = classes[label - 1];
    if (absorbed == merged) continue;
    // Labels beyond the neighbours may share the absorbed class, so all are rewritten: with
    // classes 1 2 2 and neighbours 1 and 3, label 2 also becomes 1.
    std::replace(classes.begin(), classes.begin() + (next_label - 1), absorbed, merged);
  }
  return merged;
}

}  // namespace vexa
