// Stand-ins in place of the board, the chip, the panel and the fingers.
#include <algorithm>
#include <stdexcept>

#include "hardware.h"
#include "standins/station/station.h"

namespace example {
namespace {

using namespace vexa::standin;

constexpr int touch_units_per_node = 100;

std::optional<Station> station;

Geometry geometry() {
  const int rows = station->panel.rows();
  const int columns = station->panel.cols();
  const auto& config = station->engine_config;
  if (config) return {rows, columns, config->get("X_Range") + 1, config->get("Y_Range") + 1};
  return {rows, columns, rows * touch_units_per_node, columns * touch_units_per_node};
}

}  // namespace

Setup set_up_hardware(const std::string& library) {
  const auto* found = std::find_if(processing_libraries.begin(), processing_libraries.end(),
                                   [&](const auto& known) { return known.name == library; });
  // The engines get one kind of board and the touch libraries the other.
  const BoardModel model{.path_b = !found->engine};
  station.emplace(*found, model);
  if (!attach_boards()) throw std::runtime_error("cannot attach the stand-in board");
  return {model.vendor_id, model.product_id, station->config_path, geometry()};
}

std::vector<Point> touch_panel() {
  const std::vector<Point> fingers{{6.3, 4.6}, {14.5, 14.2}, {23.8, 8.1}};
  std::vector<Object> objects;
  for (const Point& point : fingers) objects.push_back(finger(point.row, point.column));
  station->panel.place(objects);
  return fingers;
}

void await_frame() { station->step(); }

}  // namespace example
