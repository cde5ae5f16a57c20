// The configuration file: tagged records that carry a tree of parameters.
#pragma once

#include <string>

#include "ZNR50H/config/touch_config.h"
#include "common/wire.h"

namespace vexa::touch {

// Decodes a file over `container`: a parameter that the file does not carry keeps its value. A file
// that ends early counts as far as it goes. After a failure nothing has changed.
bool load_config_container(Bytes file, ConfigContainer& container);
bool load_touch_config_file(const std::string& path, ConfigContainer& container);

}  // namespace vexa::touch
