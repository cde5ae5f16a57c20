// For the rigs, which use no test framework.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vexa::test {

inline void require(bool condition, std::string_view failure) {
  if (!condition) throw std::runtime_error(std::string(failure));
}

}  // namespace vexa::test
