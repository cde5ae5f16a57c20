/*
 * Draws a frame of node values through the bridge's DrawImage and writes the result as a 32-bit
 * BMP. save_data_map() checks the frame against the geometry, derives the scaled levels, peaks and
 * line numbers that DrawImage reads, and hands the filled buffer to save_bitmap(). No file is
 * touched unless drawing returns a nonzero stride.
 */
#include "picture.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include "vexa/bridge.h"

namespace example {
namespace {

// Room for the labels and the footers, and the distance from cell to cell.
constexpr int margins_width = 140;
constexpr int margins_height = 97;
constexpr int column_pitch = 41;
constexpr int row_pitch = 26;

// The pixels are premultiplied, so to ignore their alpha is to lay them on black.
bool save_bitmap(const char* path, int width, int height, const std::vector<uint8_t>& pixels) {
  constexpr int32_t head_size = 54;
  constexpr int32_t info_size = 40;
  // Two 16-bit fields share this word: the plane count in the low half, the bits per pixel in the
  // high.
  constexpr int32_t one_plane_of_32_bits = 1 | 32 << 16;
  const auto size = static_cast<int32_t>(pixels.size());
  // A negative height puts the top row first.
  const int32_t head[13] = {head_size + size,    0, head_size, info_size, width, -height,
                            one_plane_of_32_bits};

  std::ofstream file(path, std::ios::binary);
  // The two letters go out on their own, since they would push the 32-bit fields off their
  // alignment; 2 + 13 * 4 makes the 54 bytes of head_size.
  file.write("BM", 2).write(reinterpret_cast<const char*>(head), sizeof head);
  // Flushed here, so that a failed write shows in good() and is not lost in the destructor.
  file.write(reinterpret_cast<const char*>(pixels.data()), size).flush();
  return file.good();
}

}  // namespace

bool save_data_map(const char* path, const std::vector<int32_t>& pixels, const Geometry& geometry) {
  const auto rows = static_cast<size_t>(geometry.rows);
  const auto columns = static_cast<size_t>(geometry.columns);
  if (pixels.empty() || pixels.size() != rows * columns) return false;

  // At least 1, so a frame with nothing above 0 does not divide by zero. With a peak of 200, a
  // pixel of 50 gets the level 0.25.
  const double peak = std::max(1, *std::max_element(pixels.begin(), pixels.end()));
  std::vector<double> levels;
  std::vector<int32_t> row_peaks(rows);
  std::vector<int32_t> column_peaks(columns);
  for (size_t i = 0; i < pixels.size(); ++i) {
    levels.push_back(pixels[i] / peak);
    row_peaks[i / columns] = std::max(row_peaks[i / columns], pixels[i]);
    column_peaks[i % columns] = std::max(column_peaks[i % columns], pixels[i]);
  }
  std::vector<uint8_t> lines(std::max(rows, columns));
  std::iota(lines.begin(), lines.end(), uint8_t{0});

  // 36 rows of 24 columns make a picture 1124 wide and 1033 high.
  const int width = margins_width + column_pitch * geometry.columns;
  const int height = margins_height + row_pitch * geometry.rows;
  std::vector<uint8_t> picture(static_cast<size_t>(width * height * 4));
  const int stride = DrawImage(1, 1, width, height, geometry.rows, geometry.columns,  //
                               lines.data(), lines.data(), column_peaks.data(),       //
                               lines.data(), lines.data(), row_peaks.data(),          //
                               pixels.data(), levels.data(), picture.data(),          //
                               0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr,           //
                               0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr);
  return stride != 0 && save_bitmap(path, width, height, picture);
}

}  // namespace example
