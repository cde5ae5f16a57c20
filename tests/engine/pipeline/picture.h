// Pixels made by hand.
#pragma once

#include <vector>

#include "Tessell2/pipeline/samples.h"

namespace vexa::engine {

using Pixels = std::vector<int16_t>;

struct Picture {
  int rows;
  int cols;
  Pixels pixels = Pixels(rows * cols);

  PixelGrid grid() { return {pixels, rows, cols}; }

  // With its upper left corner at the row and column.
  Picture& draw(int row, int col, const std::vector<Pixels>& patch) {
    for (const Pixels& line : patch) std::copy(line.begin(), line.end(), &grid().at(row++, col));
    return *this;
  }
};

inline Picture picture_of(const std::vector<Pixels>& lines) {
  return Picture{static_cast<int>(lines.size()), static_cast<int>(lines[0].size())}.draw(0, 0,
                                                                                         lines);
}

}  // namespace vexa::engine
