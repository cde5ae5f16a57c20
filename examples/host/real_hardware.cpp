// A real board. Put in its USB ids, and the numbers of your own configuration files.
#include <chrono>
#include <cstdio>
#include <thread>

#include "hardware.h"

namespace example {

Setup set_up_hardware(const std::string&) {
  return {.vendor_id = 0xFACE,
          .product_id = 0x0B0A,
          .config_path = "touch.cfg",
          .geometry = {.rows = 36, .columns = 24, .row_extent = 4096, .column_extent = 2731}};
}

std::vector<Point> touch_panel() {
  std::puts("  Touch the panel, and press Enter.");
  std::getchar();
  return {};
}

void await_frame() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

}  // namespace example
