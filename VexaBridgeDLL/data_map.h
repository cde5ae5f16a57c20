// DrawImage: a panel's values as a grid of coloured cells. vexa/bridge.h describes the arguments.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace vexa::bridge {

struct Block {
  int rows = 0;
  int columns = 0;
  const int32_t* values = nullptr;
};

// What goes with each row, or with each column. Any may be null.
struct Axis {
  const uint8_t* numbers = nullptr;
  const uint8_t* labels = nullptr;
  const int32_t* footers = nullptr;
};

struct DataMap {
  bool recreate = false;
  bool label_swap = false;
  int width = 0;
  int height = 0;
  Block grid;
  const double* levels = nullptr;
  Axis rows;
  Axis columns;
  Block top;
  Block left;  // column by column
  Block button;
  Block self_tx;
  Block self_rx;
  Block noise;
};

// The picture, which lasts from call to call.
struct Drawing {
  platform::Canvas canvas;
  int width = 0;  // 0 while there is no bitmap
  int height = 0;
};

// Returns the stride of the pixels in `out`, or 0.
int draw_data_map(Drawing& drawing, const DataMap& map, uint8_t* out);

}  // namespace vexa::bridge
