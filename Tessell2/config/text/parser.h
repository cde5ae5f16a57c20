// The syntax of the configuration text. The parser knows no key: it hands on each value with the
// path that leads to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexa::engine {

enum class KeyKind {
  unused,
  scalar,
  array_element,
  group_element,  // of a value group inside an array
  structure,
  structure_element,  // of an array
};

struct KeyLevel {
  static constexpr uint16_t no_index = 0xFFFF;

  std::string name;
  KeyKind kind = KeyKind::unused;
  uint16_t index = no_index;

  bool is_named() const { return !name.empty(); }
};

// Level 0 is the outermost key, and each further level a member of the one before.
using KeyPath = std::array<KeyLevel, 4>;

// A negative result ends the parse.
using ValueHandler =
    std::function<int(const std::string& section, const KeyPath& key, std::string_view value)>;

// 0, or a negative code after an error line. Values handed on before an error are not taken back.
int parse_config_text(std::string text, const ValueHandler& handler);

}  // namespace vexa::engine
