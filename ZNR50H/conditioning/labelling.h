// Connected regions of a node image.
#pragma once

#include <array>
#include <vector>

#include "ZNR50H/conditioning/image.h"

namespace vexa::touch {

inline constexpr int max_labels = 40;

// One entry for each label. Entry 0 stands for the unlabelled nodes.
template <typename T>
using PerLabel = std::array<T, max_labels + 1>;

// Labels run from 1 in the raster order of the regions' first nodes. Regions beyond max_labels stay
// unlabelled.
struct Labels {
  Labels(int rows, int columns);
  Labels(const Labels&) = delete;

  std::vector<uint8_t> storage;
  Grid<uint8_t> map;
  std::vector<uint16_t> pending;  // nodes whose neighbours are still to be visited
  int count = 0;
  PerLabel<int> nodes = {};
};

void reset_label_stats(Labels& labels);

// The nodes above `high` or below `low`; corners connect.
void label_threshold_8conn(Labels& labels, ConstImage image, int high, int low = INT16_MIN);

// The nodes above `level`; only sides connect. The scan ends where it has used up the labels, and
// regions that join on the way use more than one.
void label_mask_4conn(Labels& labels, ConstImage image, int level);

// Along each row and then each column, unlabelled nodes between two of one label take that label.
// The node counts stay those of the regions as they were found.
void fill_label_gaps(Labels& labels);

}  // namespace vexa::touch
