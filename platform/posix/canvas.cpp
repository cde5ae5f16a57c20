/*
 * Draws into a vector of 32-bit pixels in memory. Canvas::write() breaks a text into lines, a Pen
 * turns the set bits of each glyph into small boxes, and fill() clips these to the bitmap and
 * stores the colour. The bitmap and its font styles live in Native, which exists only after a
 * successful create().
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/posix/font.h"

namespace vexa::platform {
namespace {

constexpr int line_pitch = glyph_height + 1;

Box intersection(const Box& a, const Box& b) {
  const int x = std::max(a.x, b.x);
  const int y = std::max(a.y, b.y);
  // Boxes that do not meet give a width or height of 0, never a negative one.
  return {x, y, std::max(0, std::min(a.x + a.width, b.x + b.width) - x),
          std::max(0, std::min(a.y + a.height, b.y + b.height) - y)};
}

// Takes a line of at most `capacity` characters off the text, ending it at a blank if it can.
std::string_view take_line(std::string_view& text, size_t capacity) {
  // The search starts at index `capacity`, so a blank just after a full line counts too: "ab cd"
  // with a capacity of 2 gives "ab", drops the blank and leaves "cd". Without a blank to break at,
  // the word is cut at the capacity.
  const size_t blank = text.size() > capacity ? text.rfind(' ', capacity) : text.npos;
  const std::string_view line = text.substr(0, std::min(blank, capacity));
  text.remove_prefix(line.size() + (blank != text.npos));
  return line;
}

int count_lines(std::string_view text, size_t capacity) {
  int count = 0;
  for (; !text.empty(); ++count) take_line(text, capacity);
  return count;
}

// The font has one size. Bold strokes are two pixels wide.
struct Pen {
  Canvas& canvas;
  Box clip;
  Colour colour;
  int stroke;

  // A glyph covers at most glyph_width - 1 + stroke pixels, so one blank column follows it in
  // either weight.
  int advance() const { return glyph_width + stroke; }

  void draw(char character, int x, int y) const {
    const Glyph* glyph = std::find_if(std::begin(glyphs), std::end(glyphs),
                                      [&](const Glyph& g) { return g.character == character; });
    if (glyph == std::end(glyphs)) return;
    for (int row = 0; row < glyph_height; ++row) {
      for (int column = 0; column < glyph_width; ++column) {
        // The leftmost column is the highest of the glyph_width bits in a row.
        if ((glyph->rows[row] >> (glyph_width - 1 - column) & 1) == 0) continue;
        canvas.fill(intersection({x + column, y + row, stroke, 1}, clip), colour);
      }
    }
  }
};

}  // namespace

struct Canvas::Native {
  Box bounds;
  std::vector<Colour> pixels;
  std::vector<FontStyle> fonts;
};

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

bool Canvas::create(int width, int height, std::span<const FontStyle> fonts) {
  // The old bitmap is freed before the new one is allocated, and after a failure there is none.
  native_.reset();
  try {
    native_ = std::make_unique<Native>(Native{{0, 0, width, height},
                                              std::vector<Colour>(size_t(width) * size_t(height)),
                                              {fonts.begin(), fonts.end()}});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Canvas::fill(const Box& box, Colour colour) {
  const Box area = intersection(box, native_->bounds);
  // With no overlap, area.x may lie outside the bitmap. A height of 0 needs no test, as the loop
  // then does not run.
  if (area.width == 0) return;
  for (int y = area.y; y < area.y + area.height; ++y) {
    std::fill_n(native_->pixels.begin() + y * native_->bounds.width + area.x, area.width, colour);
  }
}

void Canvas::write(const Box& box, std::string_view text, size_t font, Colour colour,
                   Alignment alignment) {
  const Pen pen{*this, box, colour, native_->fonts[font].bold ? 2 : 1};
  // At least one character per line, because with 0 take_line() might take nothing and the loops
  // over the text would not end.
  const auto capacity = static_cast<size_t>(std::max(1, (box.width + 2) / pen.advance()));
  // A text taller than the box starts above it, and the pen's clip cuts off what sticks out.
  int y = box.y + (box.height - count_lines(text, capacity) * line_pitch + 3) / 2;
  for (; !text.empty(); y += line_pitch) {
    const std::string_view line = take_line(text, capacity);
    // The 1 gives back the blank column after the last character, which would pull centred text to
    // the left.
    const int spare = box.width - static_cast<int>(line.size()) * pen.advance() + 1;
    int x = box.x + (alignment == Alignment::centre ? spare / 2 : 0);
    for (const char character : line) {
      pen.draw(character, x, y);
      x += pen.advance();
    }
  }
}

int Canvas::copy_pixels(uint8_t* out) {
  // Rows have no padding, and a pixel is either opaque or zero, so it is premultiplied as it
  // stands.
  std::memcpy(out, native_->pixels.data(), native_->pixels.size() * bytes_per_pixel);
  return native_->bounds.width * bytes_per_pixel;
}

}  // namespace vexa::platform
