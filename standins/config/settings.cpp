/*
 * Flattens nested text into a map by recursive descent. next skips to the character that matters
 * without consuming it, and the parse methods choose their way by that character. Names grow on
 * the way down, by a member or an index, until parse_number stores a value. The methods share one
 * view of the remaining text, which must outlive the parser.
 */
#include "standins/config/settings.h"

#include <cstdlib>
#include <stdexcept>

namespace vexa::standin {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : rest_(text) {}

  Settings parse() {
    while (next() != '\0') {
      if (next() == '[') {
        take_until("\n");
      } else {
        parse_assignment("");
      }
    }
    return settings_;
  }

 private:
  // The first character that is no space, comma or comment.
  char next() {
    while (!rest_.empty()) {
      if (rest_.front() == ';') {
        take_until("\n");
      } else if (separators.find(rest_.front()) != separators.npos) {
        rest_.remove_prefix(1);
      } else {
        return rest_.front();
      }
    }
    return '\0';
  }

  bool take(char expected) {
    if (next() != expected) return false;
    rest_.remove_prefix(1);
    return true;
  }

  std::string take_until(std::string_view ends) {
    // The end character stays in the text for the caller. If there is none, find_first_of gives
    // npos and all the rest is taken.
    const std::string taken(rest_.substr(0, rest_.find_first_of(ends)));
    rest_.remove_prefix(taken.size());
    return taken;
  }

  void parse_assignment(const std::string& parent) {
    const std::string name = parent + take_until(" =\n");
    if (!take('=')) throw std::runtime_error("no '=' after " + name);
    // Empty brackets go because parse_value adds the indices: row_array[] = {5, 6} gives
    // row_array[0] and row_array[1].
    parse_value(name.ends_with("[]") ? name.substr(0, name.size() - 2) : name);
  }

  void parse_value(const std::string& name) {
    if (!take('{')) return parse_number(name);
    // At the end of the text take fails, and the empty word then makes parse_number throw, so an
    // unclosed brace cannot loop for ever.
    for (size_t index = 0; !take('}'); ++index) {
      if (next() == '.') {
        parse_assignment(name);
      } else {
        parse_value(element(name, index));
      }
    }
  }

  void parse_number(const std::string& name) {
    const std::string word = take_until(" \t\r\n,;}");
    // The word is already consumed, so parsing goes on behind it.
    if (name == "type") return;
    char* end = nullptr;
    // Base 0 also reads 0x10 as 16 and 010 as 8. A repeated name overwrites its earlier value.
    settings_[name] = static_cast<int>(std::strtol(word.c_str(), &end, 0));
    if (word.empty() || *end != '\0') throw std::runtime_error("no number for " + name);
  }

  static constexpr std::string_view separators = " \t\r\n,";

  std::string_view rest_;
  Settings settings_;
};

}  // namespace

Settings parse_settings(std::string_view text) { return Parser(text).parse(); }

std::string element(const std::string& name, size_t index) {
  return name + '[' + std::to_string(index) + ']';
}

}  // namespace vexa::standin
