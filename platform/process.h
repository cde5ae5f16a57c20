// The host process.
#pragma once

#include <string>

namespace vexa::platform {

// The folder of the host executable, with a separator at its end; empty if it cannot be found.
std::string host_directory();

// Shows at most 2047 characters of the text to a debugger. On Linux they go to standard error if
// the environment has VEXA_DEBUG_OUTPUT.
void debugger_output(const char* text);
inline constexpr size_t debugger_output_limit = 2047;

}  // namespace vexa::platform
