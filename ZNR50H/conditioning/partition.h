// How the rows and the columns of the panel are cut into blocks.
#pragma once

#include <algorithm>

namespace vexa::touch {

// `length` lines in `count` nearly equal blocks, the larger ones last.
struct Partition {
  int length = 0;
  int count = 0;

  constexpr int begin(int block) const {
    const int small_blocks = count - length % count;
    return block * (length / count) + std::max(0, block - small_blocks);
  }
  constexpr int end(int block) const { return begin(block + 1); }
};

// The most blocks, up to `most`, of `smallest` to `largest` lines. Failing that, two halves.
constexpr Partition finest_partition(int length, int most, int smallest, int largest) {
  for (int count = most; count >= 2; --count) {
    if (length / count >= smallest && length / count <= largest) return {length, count};
  }
  return {length, 2};
}

// For the drift check.
constexpr Partition partition_length(int length) {
  return finest_partition(length, length / 2 + 1, 7, 11);
}

// These two are for the noise metric. A panel of fewer than 14 rows has no row blocks at all.
constexpr Partition partition_columns(int columns) { return finest_partition(columns, 11, 4, 7); }

constexpr Partition partition_rows(int rows) {
  for (int count = 2; count <= 14; ++count) {
    if (rows / count >= 7 && rows / count <= 11) return {rows, count};
  }
  return {rows, 0};
}

}  // namespace vexa::touch
