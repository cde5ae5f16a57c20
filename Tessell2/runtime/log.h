// Log lines. Any thread may write one; nothing is shown while the host has given no log callback.
#pragma once

#include <cstdarg>

#include "common/format.h"

namespace vexa::engine {

enum class LogLevel { message, error, data_sent, data_received, debug };

// Shows the text to a debugger and, unless it is a debug line, hands it to the host.
void log_write(LogLevel level, const char* format, va_list arguments);

VEXA_PRINTF(2) void log_message(LogLevel level, const char* format, ...);
VEXA_PRINTF(1) void log_error(const char* format, ...);
VEXA_PRINTF(1) void log_debug(const char* format, ...);

}  // namespace vexa::engine
