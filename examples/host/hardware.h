// What the host needs to know of the hardware in front of it: real, or a stand-in.
#pragma once

#include <string>
#include <vector>

#include "reports.h"

namespace example {

struct Setup {
  int vendor_id = 0;
  int product_id = 0;
  std::string config_path;
  Geometry geometry;
};

// Readies the hardware for a processing library, named without ".dll".
Setup set_up_hardware(const std::string& library);

// Has fingers put on the panel. Returns where they truly are, or nothing if nobody knows.
std::vector<Point> touch_panel();

// Returns when the chip has sent another frame.
void await_frame();

}  // namespace example
