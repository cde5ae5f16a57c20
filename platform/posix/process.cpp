/*
 * Finds the host's folder through /proc and writes debug text to standard error.
 */
#include "platform/process.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace vexa::platform {

std::string host_directory() {
  std::array<char, PATH_MAX> buffer;
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A path that fills the buffer may have been cut short.
  if (length <= 0 || static_cast<size_t>(length) == buffer.size()) return {};
  // readlink() adds no terminating NUL, so the length must be passed along.
  const std::string path(buffer.data(), static_cast<size_t>(length));
  // Keeps the last slash: "/opt/app/host" gives "/opt/app/".
  return path.substr(0, path.rfind('/') + 1);
}

void debugger_output(const char* text) {
  if (!std::getenv("VEXA_DEBUG_OUTPUT")) return;
  std::fprintf(stderr, "%.*s", static_cast<int>(debugger_output_limit), text);
}

}  // namespace vexa::platform
