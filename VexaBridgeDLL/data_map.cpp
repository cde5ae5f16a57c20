#include "VexaBridgeDLL/data_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace vexa::bridge {
namespace {

using platform::Alignment;
using platform::Colour;

constexpr Colour black = 0xFF000000;
constexpr Colour white = 0xFFFFFFFF;
constexpr Colour yellow = 0xFFFFFF00;
constexpr Colour grey = 0xFF808080;
constexpr Colour cyan = 0xFF00FFFF;
// On more blue than this, a value is written in white.
constexpr Colour darkest_blue_for_black = 250;

enum Font : size_t { grid_font, label_font, block_font };
constexpr platform::FontStyle fonts[] = {{12, false}, {11, true}, {10, true}};

// In pixels. The host's counts are not limited, so places are reckoned in 64 bits.
using Pixels = int64_t;
constexpr Pixels cell_width = 40;
constexpr Pixels cell_height = 25;
constexpr Pixels row_number_width = 35;
constexpr Pixels column_pitch = 41;
constexpr Pixels row_pitch = 26;
constexpr Pixels top_row_pitch = 27;
constexpr Pixels left_margin = 40;
constexpr Pixels labelled_left_margin = 85;
constexpr Pixels top_margin = 30;
constexpr Pixels labelled_top_margin = 57;
constexpr Pixels footer_gap = 10;
constexpr Pixels blocks_gap = 40;

constexpr uint8_t no_label = 255;

// A quarter circle: 255 at a distance of 0, and 0 at 0.5.
Colour component(double distance) {
  return static_cast<Colour>(510 * std::sqrt(0.25 - distance * distance));
}

Colour level_colour(double level) {
  level = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
  const Colour green = component(level - 0.5) << 8;
  return black | green | (level < 0.5 ? component(level) : component(1 - level) << 16);
}

// One call's work. The order of the strokes is part of the picture: boxes can overlap.
class Painter {
 public:
  Painter(platform::Canvas& canvas, const DataMap& map, bool labels_pending)
      : canvas_(canvas),
        map_(map),
        labels_pending_(labels_pending),
        x0_(column_pitch * count(map.left.columns) +
            (map.rows.labels ? labelled_left_margin : left_margin)),
        y0_(top_row_pitch * count(map.top.rows) +
            (map.columns.labels ? labelled_top_margin : top_margin)),
        bottom_(y0_ + row_pitch * count(map.grid.rows)) {}

  void paint() {
    for (int column = 0; column < map_.grid.columns; ++column) paint_column(column);
    for (int row = 0; row < map_.grid.rows; ++row) paint_row_margins(row);

    Pixels y = bottom_ + blocks_gap;
    y = paint_block("Button Raw", map_.button, y);
    y = paint_block("Self Cap Tx", map_.self_tx, y);
    y = paint_block("Self Cap Rx", map_.self_rx, y);
    paint_block("Noise", map_.noise, y);
  }

 private:
  static int64_t count(int given) { return std::max(given, 0); }

  void paint_column(int column) {
    const Pixels x = x0_ + column_pitch * column;
    const Block& top = map_.top;
    const int64_t top_rows = column < top.columns ? count(top.rows) : 0;
    for (int64_t row = 0; top.values && row < top_rows; ++row) {
      block_cell(x, top_row_pitch * row, top.values[row * top.columns + column]);
    }

    const Pixels label_y = top_row_pitch * top_rows;
    label(x, label_y, cell_width, "", map_.columns.numbers, column);
    label(x, label_y + top_margin, cell_width, map_.label_swap ? "Rx" : "Tx", map_.columns.labels,
          column);

    for (int64_t row = 0; row < map_.grid.rows; ++row) {
      const int64_t node = row * map_.grid.columns + column;
      const Colour colour = level_colour(map_.levels[node]);
      const Colour ink = (colour & 0xFF) > darkest_blue_for_black ? white : black;
      cell(x, y0_ + row_pitch * row, map_.grid.values[node], colour, grid_font, ink);
    }
    footer(x, bottom_ + footer_gap, map_.columns.footers, column);
  }

  void paint_row_margins(int row) {
    const Pixels y = y0_ + row_pitch * row;
    const Block& left = map_.left;
    const int64_t left_columns = row < left.rows ? count(left.columns) : 0;
    for (int64_t column = 0; left.values && column < left_columns; ++column) {
      block_cell(column_pitch * column, y, left.values[column * left.rows + row]);
    }

    const Pixels label_x = column_pitch * left_columns;
    label(label_x, y, row_number_width, "", map_.rows.numbers, row);
    label(label_x + left_margin, y, cell_width, map_.label_swap ? "Tx" : "Rx", map_.rows.labels,
          row);
    footer(x0_ + column_pitch * count(map_.grid.columns) + footer_gap, y, map_.rows.footers, row);
  }

  // Returns where the next block starts.
  Pixels paint_block(const char* title, const Block& block, Pixels y) {
    if (block.rows <= 0 || block.columns <= 0) return y;
    canvas_.write(box(0, y, x0_), title, label_font, white, Alignment::left);
    for (int64_t row = 0; block.values && row < block.rows; ++row) {
      for (int64_t column = 0; column < block.columns; ++column) {
        block_cell(x0_ + column_pitch * column, y + row_pitch * row,
                   block.values[row * block.columns + column]);
      }
    }
    return y + row_pitch * block.rows;
  }

  void label(Pixels x, Pixels y, Pixels width, const char* prefix, const uint8_t* labels, int i) {
    if (!labels_pending_ || !labels || labels[i] == no_label) return;
    number(box(x, y, width), prefix, labels[i], label_font, white);
  }

  void footer(Pixels x, Pixels y, const int32_t* footers, int i) {
    if (footers) cell(x, y, footers[i], grey, label_font, yellow);
  }

  void block_cell(Pixels x, Pixels y, int32_t value) { cell(x, y, value, cyan, block_font, black); }

  void cell(Pixels x, Pixels y, int32_t value, Colour colour, Font font, Colour ink) {
    const platform::Box area = box(x, y, cell_width);
    canvas_.fill(area, colour);
    number(area, "", value, font, ink);
  }

  void number(const platform::Box& area, const char* prefix, int value, Font font, Colour ink) {
    std::array<char, 16> text;
    std::snprintf(text.data(), text.size(), "%s%d", prefix, value);
    canvas_.write(area, text.data(), font, ink, Alignment::centre);
  }

  // No bitmap reaches this far.
  static platform::Box box(Pixels x, Pixels y, Pixels width) {
    const auto limited = [](Pixels value) {
      return static_cast<int>(std::min<Pixels>(value, INT32_MAX / 2));
    };
    return {limited(x), limited(y), limited(width), cell_height};
  }

  platform::Canvas& canvas_;
  const DataMap& map_;
  const bool labels_pending_;
  const Pixels x0_;
  const Pixels y0_;
  const Pixels bottom_;
};

bool size_is_possible(int width, int height) {
  return width > 0 && height > 0 &&
         int64_t{width} * height <= INT32_MAX / platform::Canvas::bytes_per_pixel;
}

}  // namespace

int draw_data_map(Drawing& drawing, const DataMap& map, uint8_t* out) {
  if (!map.grid.values || !map.levels || !out) return 0;
  if (!size_is_possible(map.width, map.height)) return 0;

  const bool anew = map.recreate || map.width != drawing.width || map.height != drawing.height;
  if (anew) {
    drawing.width = 0;
    if (!drawing.canvas.create(map.width, map.height, fonts)) return 0;
    drawing.width = map.width;
    drawing.height = map.height;
  }
  Painter(drawing.canvas, map, anew).paint();
  return drawing.canvas.copy_pixels(out);
}

}  // namespace vexa::bridge
