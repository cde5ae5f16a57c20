// The NR50 engine's configuration file, put together from the offsets of its format.
#pragma once

#include <cstdint>
#include <vector>

#include "standins/config/settings.h"

namespace vexa::standin {

// The settings have the names of the text form, and the header adds Panel, Vendor, Display,
// Word136, Word138 and Version. What they leave out is 0. Throws std::runtime_error for a name that
// has no place in the file.
std::vector<uint8_t> assemble_binary_file(const Settings& settings);

}  // namespace vexa::standin
