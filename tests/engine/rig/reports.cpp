/*
 * Converts between packet bytes and 16-bit words, and reads touches and pixels out of the engine's
 * reports. Touch reports are checked against their stated length and the mark of each entry before
 * coordinates become node positions. That step needs the configuration under which the engine made
 * the report, since the ranges, mirrors and line counts come from it.
 */
#include "tests/engine/rig/reports.h"

#include <ostream>
#include <stdexcept>
#include <utility>

namespace vexa::test {
namespace {

constexpr size_t frame_head_words = 4;
constexpr size_t touch_head_words = 5;
constexpr size_t touch_words = 4;
constexpr int mirror_bit = 0x8000;
constexpr int range_mask = 0x7FFF;

// With a start value of 64, the range runs from half a pitch before the first line to half a pitch
// after the last.
double to_nodes(int coordinate, int range, int lines) {
  // For 32 lines and a range of 4095, coordinate 1024 is a share of 0.25 and lands at 7.5. With
  // the mirror bit set the share becomes 0.75, which lands at 23.5.
  const double share = coordinate / ((range & range_mask) + 1.0);
  return (range & mirror_bit ? 1 - share : share) * lines - 0.5;
}

}  // namespace

Words to_words(Bytes bytes) {
  Words words((bytes.size() + 1) / 2);
  // The low byte comes first: 34 12 56 in hex becomes 0x1234 and 0x0056.
  for (size_t i = 0; i < bytes.size(); ++i) words[i / 2] |= bytes[i] << (i % 2 * 8);
  return words;
}

std::vector<uint8_t> to_bytes(const Words& words) {
  const Bytes bytes = wire_bytes(std::span(words));
  return {bytes.begin(), bytes.end()};
}

std::vector<Report> only(uint16_t id, const std::vector<Report>& reports) {
  std::vector<Report> chosen;
  for (const Report& report : reports) {
    if (report.at(0) == id) chosen.push_back(report);
  }
  return chosen;
}

std::vector<int16_t> pixels_of(const Report& report) {
  // Without this, a report shorter than its head would give a start iterator past the end.
  if (report.size() < frame_head_words) return {};
  return {report.begin() + frame_head_words, report.end()};
}

std::ostream& operator<<(std::ostream& stream, const Touch& touch) {
  return stream << "touch " << touch.id << " at (" << touch.row << ", " << touch.col << ')';
}

std::vector<Touch> touches_of(const Report& report, const standin::Configuration& config) {
  const size_t count = report.at(2) & 0xF;
  // The stated length leaves out the id and itself. Two touches make 5 + 2 * 4 = 13 words, of
  // which report[1] states 11.
  if (report.size() != touch_head_words + count * touch_words || report[1] != report.size() - 2) {
    throw std::runtime_error("a touch report has the wrong length");
  }
  int row_range = config.get("X_Range");
  int col_range = config.get("Y_Range");
  // The greater range belongs to the rows, whichever setting holds it. Mirror bits do not count in
  // the comparison but move along with their range.
  if ((row_range & range_mask) < (col_range & range_mask)) std::swap(row_range, col_range);

  std::vector<Touch> touches;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t* entry = &report[touch_head_words + i * touch_words];
    if (entry[0] >> 8 != 0xDE) throw std::runtime_error("a touch lacks its mark");
    // The low byte holds the class above the id, so 0xDE21 is touch 1 of class 2.
    touches.push_back({entry[0] & 0xF, entry[0] >> 4 & 0xF,
                       to_nodes(entry[1], row_range, config.get("row")),
                       to_nodes(entry[2], col_range, config.get("col")), entry[3]});
  }
  return touches;
}

}  // namespace vexa::test
