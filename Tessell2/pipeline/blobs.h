// Blobs: connected pixels other than 0. How they are told apart, labelled and measured.
#pragma once

#include "Tessell2/pipeline/samples.h"
#include "common/fixed_list.h"

namespace vexa::engine {

inline constexpr int max_labels = variant::max_labels;

struct Node {
  uint8_t row = 0;
  uint8_t col = 0;
};

struct Blob {
  int16_t peak = 0;  // 0 if no pixel is positive
  Node peak_node;
  uint16_t pixel_count = 0;
  int32_t energy = 0;              // the sum of the pixels
  uint32_t energy_square_sum = 0;  // of their squares, in hundreds
  // Of each pixel times its row or column, less variant::moment_shift bits.
  uint32_t row_moment = 0;
  uint32_t col_moment = 0;
};

using BlobList = FixedList<Blob, max_labels>;  // label l at index l - 1

// Nothing in here outlasts a frame.
struct BlobTables {
  std::array<uint8_t, max_pixels> label_map{};  // 0 for no label
  FixedList<Node, max_pixels> labelled;         // the pixels that have one
  std::array<uint8_t, max_labels> equivalence_table{};
};

// Parts touches that have run together. A pixel above `base` and below `threshold` that lies in a
// valley becomes the water line of its region: all that does not rise above it is zeroed.
void suppress_weak_peaks(BlobTables& tables, PixelGrid grid, int16_t threshold, int16_t base,
                         int16_t frame_peak);

// Both return the number of labels, and stop where those run out. The first joins the four
// neighbours of a pixel, and may give a blob several labels, which the equivalence table ties
// together. The second joins all eight and gives each blob one label, but never the last.
int label_blobs_two_pass(BlobTables& tables, PixelGrid grid);
int label_blobs(BlobTables& tables, PixelGrid grid);

BlobList measure_blobs(const BlobTables& tables, PixelGrid grid, int label_count);

// Sums the labels of each blob in the place of its lowest label, and leaves the others empty.
BlobList merge_equivalent_blobs(const BlobTables& tables, const BlobList& parts);

}  // namespace vexa::engine
