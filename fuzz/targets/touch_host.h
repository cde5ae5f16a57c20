// The host and the chip around a touch library. touch_host.cpp lists their verbs.
#pragma once

#include <string_view>

namespace vexa::fuzz {

// Plays a script, and unloads the library.
void play_touch_script(std::string_view script);

}  // namespace vexa::fuzz
