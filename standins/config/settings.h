// The values of a configuration text, each under its full name: "row", "row_array[3]",
// "kb12_freq_config[0].gain[7]".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vexa::standin {

using Settings = std::map<std::string, int>;

// Reads the plain style of the samples, and leaves out the chip's type, which is no number. Throws
// std::runtime_error at anything else.
Settings parse_settings(std::string_view text);

// "name[index]"
std::string element(const std::string& name, size_t index);

}  // namespace vexa::standin
