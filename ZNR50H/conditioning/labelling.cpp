/*
 * Finds connected regions in two ways, each writing a map of labels and a node count per label
 * into the caller's Labels. The threshold variant floods one region at a time from its first node.
 * The mask variant scans once with provisional labels, then renumbers them by equivalence class.
 * Both clear the earlier result first. Gap filling is a later step that changes the map alone.
 */
#include "ZNR50H/conditioning/labelling.h"

#include "common/fixed_point.h"
#include "common/label_merge.h"

namespace vexa::touch {
namespace {

// Gives the next label to `seed` and to every member connected with it.
template <typename IsMember>
void flood_region(Labels& labels, int seed, IsMember is_member) {
  const Grid<uint8_t> map = labels.map;
  const uint8_t label = low8(++labels.count);
  int size = 0;
  // A node is labelled as it is queued, so it cannot enter `pending` twice and one entry per node
  // is enough.
  const auto add = [&](int node) {
    map.values[node] = label;
    labels.pending[size++] = low16(node);
  };
  add(seed);
  for (int next = 0; next < size; ++next) {
    const int node = labels.pending[next];
    for_each_near(map, node / map.columns, node % map.columns, 1, [&](int row, int column) {
      const int neighbour = row * map.columns + column;
      if (map.values[neighbour] == 0 && is_member(neighbour)) add(neighbour);
    });
  }
  labels.nodes[label] = size;
}

using Classes = std::array<uint8_t, max_labels>;

void assign_provisional_labels(Grid<uint8_t> map, ConstImage image, int level, Classes& classes) {
  uint16_t next_label = 1;
  for (int row = 0; row < image.rows; ++row) {
    for (int column = 0; column < image.columns; ++column) {
      if (image.at(row, column) <= level) continue;
      const uint16_t neighbours[] = {column > 0 ? map.at(row, column - 1) : uint8_t{0},
                                     row > 0 ? map.at(row - 1, column) : uint8_t{0}};
      uint16_t label = merge_label_equivalences(neighbours, next_label, classes);
      if (label == 0) {
        // Out of labels: this node and the rest of the raster stay 0, while nodes already scanned
        // keep their labels.
        if (next_label > max_labels) return;
        label = next_label++;
        classes[label - 1] = low8(label);
      }
      map.at(row, column) = low8(label);
    }
  }
}

// A node of another label ends the search for a partner: 2 0 0 2 0 3 becomes 2 2 2 2 0 3, but 2 0
// 3 0 2 stays as it is.
void fill_line_gaps(std::span<uint8_t> map, int first, int length, int stride) {
  int last_labelled = -1;
  for (int node = first; node < first + length * stride; node += stride) {
    if (map[node] == 0) continue;
    if (last_labelled >= 0 && map[last_labelled] == map[node]) {
      for (int gap = last_labelled + stride; gap < node; gap += stride) map[gap] = map[node];
    }
    last_labelled = node;
  }
}

}  // namespace

Labels::Labels(int rows, int columns)
    : storage(rows * columns), map{storage, rows, columns}, pending(rows * columns) {}

void reset_label_stats(Labels& labels) {
  // `map` is a view of `storage`, so this clears the map too.
  std::fill(labels.storage.begin(), labels.storage.end(), 0);
  labels.count = 0;
  labels.nodes = {};
}

void label_threshold_8conn(Labels& labels, ConstImage image, int high, int low) {
  reset_label_stats(labels);
  const auto is_member = [&](int node) {
    return image.values[node] > high || image.values[node] < low;
  };
  for (int node = 0; node < image.rows * image.columns; ++node) {
    if (!is_member(node) || labels.map.values[node] != 0) continue;
    // Checked before flooding, because flood_region raises the count first and then uses it as an
    // index into `nodes`.
    if (labels.count == max_labels) return;
    flood_region(labels, node, is_member);
  }
}

void label_mask_4conn(Labels& labels, ConstImage image, int level) {
  reset_label_stats(labels);
  Classes classes = {};
  assign_provisional_labels(labels.map, image, level, classes);

  PerLabel<uint8_t> label_of_class = {};
  for (uint8_t& label : labels.map.values) {
    if (label == 0) continue;
    // Classes get final labels in the order they are met, without gaps. If provisional labels 1
    // and 2 share a class and 3 has its own, 3 becomes 2.
    uint8_t& final_label = label_of_class[classes[label - 1]];
    if (final_label == 0) final_label = low8(++labels.count);
    label = final_label;
    ++labels.nodes[label];
  }
}

void fill_label_gaps(Labels& labels) {
  const Grid<uint8_t> map = labels.map;
  for (int row = 0; row < map.rows; ++row) {
    fill_line_gaps(map.values, row * map.columns, map.columns, 1);
  }
  for (int column = 0; column < map.columns; ++column) {
    fill_line_gaps(map.values, column, map.rows, map.columns);
  }
}

}  // namespace vexa::touch
