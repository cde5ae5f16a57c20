#pragma once

#include "reports.h"

namespace example {

// Has the bridge draw a frame, with each row's and each column's peak beside it, and saves the
// picture as a BMP file. False on failure.
bool save_data_map(const char* path, const std::vector<int32_t>& pixels, const Geometry& geometry);

}  // namespace example
