#include "Tessell2/runtime/log.h"

#include <array>
#include <cerrno>
#include <cstdio>

#include "Tessell2/runtime/callbacks.h"
#include "platform/process.h"

namespace vexa::engine {
namespace {

std::string log_line(LogLevel level, const std::string& text) {
  switch (level) {
    case LogLevel::message: return "Message|Tessell: " + text + "||";
    case LogLevel::data_sent: return "Data|Tessell|Tx|" + text;
    case LogLevel::data_received: return "Data|Tessell|Rx|" + text;
    default: return "Error|Tessell: " + text + "||";
  }
}

// Some of these are written for every frame, so they allocate nothing.
void write_debug_text(const char* format, va_list arguments) {
  std::array<char, platform::debugger_output_limit + 1> text;
  std::vsnprintf(text.data(), text.size(), format, arguments);
  platform::debugger_output(text.data());
}

void write_host_line(LogLevel level, const char* format, va_list arguments) {
  try {
    const std::string text = vformat_text(format, arguments);
    platform::debugger_output(text.c_str());
    send_log_line(log_line(level, text).c_str());
  } catch (...) {
    // No memory, or a callback that throws: the line is dropped. It may be the very one that
    // reports an exception at an export.
  }
}

}  // namespace

void log_write(LogLevel level, const char* format, va_list arguments) {
  if (!has_log_callback()) return;
  // The caller's next line may still want to show why something failed.
  const int error_number = errno;
  if (level == LogLevel::debug) {
    write_debug_text(format, arguments);
  } else {
    write_host_line(level, format, arguments);
  }
  errno = error_number;
}

void log_message(LogLevel level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  log_write(level, format, arguments);
  va_end(arguments);
}

void log_error(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  log_write(LogLevel::error, format, arguments);
  va_end(arguments);
}

void log_debug(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  log_write(LogLevel::debug, format, arguments);
  va_end(arguments);
  if (has_log_callback()) platform::debugger_output("\n");
}

}  // namespace vexa::engine
