// How a load or a save ends badly: with an error line, and then the result that goes with it.
#pragma once

#include "Tessell2/runtime/log.h"

namespace vexa::engine {

template <typename... Arguments>
int fail(int result, const char* format, Arguments... arguments) {
  log_error(format, arguments...);
  return result;
}

inline int fail(int result, const char* message) { return fail(result, "%s", message); }

}  // namespace vexa::engine
