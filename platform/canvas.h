// Off-screen drawing: GDI+ on Windows, a small software renderer on Linux.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace vexa::platform {

using Colour = uint32_t;  // 0xAARRGGBB

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct FontStyle {
  int height_px = 0;
  bool bold = false;
};

// Text is always centred from top to bottom.
enum class Alignment { left, centre };

// A bitmap, and the fonts and brushes that draw on it.
class Canvas {
 public:
  static constexpr int bytes_per_pixel = 4;

  Canvas();
  // Safe under the loader lock.
  ~Canvas();

  // Replaces the bitmap by a transparent one, of a positive size and at most INT32_MAX bytes. False
  // if it cannot be made. The other functions may be called only after a success.
  [[nodiscard]] bool create(int width, int height, std::span<const FontStyle> fonts);

  // Colours are opaque, and what lies outside the bitmap is clipped.
  void fill(const Box& box, Colour colour);
  // Writes a short ASCII text, wrapped and clipped to the box, in one of the fonts given to
  // create(). Where the system has no font, nothing is written.
  void write(const Box& box, std::string_view text, size_t font, Colour colour,
             Alignment alignment);

  // Copies the pixels, premultiplied, top row first. Returns the stride, or 0 on failure.
  int copy_pixels(uint8_t* out);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vexa::platform
