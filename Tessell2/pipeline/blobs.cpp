#include "Tessell2/pipeline/blobs.h"

#include "common/fixed_point.h"
#include "common/label_merge.h"

namespace vexa::engine {
namespace {

struct Step {
  int rows;
  int cols;
};

constexpr std::array<Step, 4> straight_steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
constexpr std::array<Step, 8> all_steps{
    {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}};
constexpr std::array<Step, 4> lines_through_a_pixel{{{0, 1}, {1, 1}, {1, 0}, {1, -1}}};

// Visits the pixels other than 0, row by row, until `visit` returns false.
template <typename Visit>
void scan(PixelGrid grid, Visit visit) {
  for (int row = 0; row < grid.rows; ++row) {
    const Samples line = grid.line(row);
    // Most rows are empty, and this test vectorises.
    int16_t any_bits = 0;
    for (const int16_t pixel : line) any_bits |= pixel;
    if (any_bits == 0) continue;

    for (int col = 0; col < grid.cols; ++col) {
      if (line[col] != 0 && !visit(row, col)) return;
    }
  }
}

void clear_blob_tables(BlobTables& tables) {
  tables.label_map.fill(0);
  tables.labelled.clear();
}

void give_label(BlobTables& tables, PixelGrid grid, int row, int col, int label) {
  tables.label_map[grid.index(row, col)] = low8(label);
  tables.labelled.push({low8(row), low8(col)});
}

// Spreads the label of the pixel labelled last over the members that `steps` connect it with.
template <size_t step_count, typename IsMember>
void spread_label(BlobTables& tables, PixelGrid grid, int label,
                  const std::array<Step, step_count>& steps, IsMember is_member) {
  for (int next = tables.labelled.size() - 1; next < tables.labelled.size(); ++next) {
    const Node node = tables.labelled[next];
    for (const Step step : steps) {
      const int row = node.row + step.rows;
      const int col = node.col + step.cols;
      if (grid.contains(row, col) && tables.label_map[grid.index(row, col)] == 0 &&
          is_member(grid.at(row, col))) {
        give_label(tables, grid, row, col, label);
      }
    }
  }
}

void flood_fill_label(BlobTables& tables, PixelGrid grid, int row, int col, int label) {
  give_label(tables, grid, row, col, label);
  spread_label(tables, grid, label, all_steps, [](int16_t pixel) { return pixel != 0; });
}

// Afterwards the region's pixels are the only labelled ones.
void grow_region(BlobTables& tables, PixelGrid grid, int row, int col, int16_t base) {
  clear_blob_tables(tables);
  give_label(tables, grid, row, col, 1);
  spread_label(tables, grid, 1, straight_steps, [base](int16_t pixel) { return pixel > base; });
}

bool lies_in_valley(PixelGrid grid, int row, int col) {
  const int16_t pixel = grid.at(row, col);
  for (const Step step : lines_through_a_pixel) {
    if (grid.contains(row - step.rows, col - step.cols) &&
        grid.contains(row + step.rows, col + step.cols) &&
        pixel <= grid.at(row - step.rows, col - step.cols) &&
        pixel < grid.at(row + step.rows, col + step.cols)) {
      return true;
    }
  }
  return false;
}

void find_blob_peaks(Blob& blob, Node node, int16_t pixel) {
  ++blob.pixel_count;
  // Of equal pixels the first of the frame counts, in whichever order they were labelled.
  const Node held = blob.peak_node;
  const bool comes_first = node.row != held.row ? node.row < held.row : node.col < held.col;
  if (pixel > blob.peak || (pixel == blob.peak && comes_first)) {
    blob.peak = pixel;
    blob.peak_node = node;
  }
}

void compute_blob_energy(Blob& blob, int16_t pixel) {
  blob.energy += pixel;
  blob.energy_square_sum += low32(pixel * pixel / 100);
}

void accumulate_blob_moments(Blob& blob, Node node, int16_t pixel) {
  blob.row_moment += low32((pixel * node.row) >> variant::moment_shift);
  blob.col_moment += low32((pixel * node.col) >> variant::moment_shift);
}

BlobList empty_blobs(int count) {
  BlobList blobs;
  while (blobs.size() < count) blobs.push({});
  return blobs;
}

}  // namespace

void suppress_weak_peaks(BlobTables& tables, PixelGrid grid, int16_t threshold, int16_t base,
                         int16_t frame_peak) {
  const int highest_water_line = frame_peak - (frame_peak >> 3);
  scan(grid, [&](int row, int col) {
    const int pixel = grid.at(row, col);
    if (pixel <= base || pixel >= threshold || !lies_in_valley(grid, row, col)) return true;

    const int water_line = std::min(pixel, highest_water_line);
    grow_region(tables, grid, row, col, base);
    for (const Node node : tables.labelled) {
      int16_t& member = grid.at(node.row, node.col);
      if (member <= water_line) member = 0;
    }
    return true;
  });
}

int label_blobs_two_pass(BlobTables& tables, PixelGrid grid) {
  clear_blob_tables(tables);
  uint8_t count = 0;
  scan(grid, [&](int row, int col) {
    const uint8_t left = col > 0 ? tables.label_map[grid.index(row, col - 1)] : 0;
    const uint8_t upper = row > 0 ? tables.label_map[grid.index(row - 1, col)] : 0;
    const std::array<uint16_t, 2> neighbours{left, upper};
    int label = merge_label_equivalences(neighbours, count + 1, tables.equivalence_table);
    if (label == 0) {
      label = ++count;
      tables.equivalence_table[label - 1] = count;
    }
    give_label(tables, grid, row, col, label);
    return count < max_labels;
  });
  return count;
}

int label_blobs(BlobTables& tables, PixelGrid grid) {
  clear_blob_tables(tables);
  int count = 0;
  scan(grid, [&](int row, int col) {
    if (tables.label_map[grid.index(row, col)] == 0) {
      flood_fill_label(tables, grid, row, col, ++count);
    }
    return count < max_labels - 1;
  });
  return count;
}

BlobList measure_blobs(const BlobTables& tables, PixelGrid grid, int label_count) {
  BlobList blobs = empty_blobs(label_count);
  for (const Node node : tables.labelled) {
    const int index = grid.index(node.row, node.col);
    const int16_t pixel = grid.pixels[index];
    Blob& blob = blobs[tables.label_map[index] - 1];
    find_blob_peaks(blob, node, pixel);
    compute_blob_energy(blob, pixel);
    accumulate_blob_moments(blob, node, pixel);
  }
  return blobs;
}

BlobList merge_equivalent_blobs(const BlobTables& tables, const BlobList& parts) {
  BlobList blobs = empty_blobs(parts.size());
  for (int i = 0; i < parts.size(); ++i) {
    const Blob& part = parts[i];
    Blob& blob = blobs[tables.equivalence_table[i] - 1];
    if (part.peak > blob.peak) {
      blob.peak = part.peak;
      blob.peak_node = part.peak_node;
    }
    blob.pixel_count += part.pixel_count;
    blob.energy += part.energy;
    blob.energy_square_sum += part.energy_square_sum;
    blob.row_moment += part.row_moment;
    blob.col_moment += part.col_moment;
  }
  return blobs;
}

}  // namespace vexa::engine
