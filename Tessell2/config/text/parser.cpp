// Stored files rely on this parser's habits, so mind them when changing it: quotes hide neither a
// ';' nor a ',', a scalar value swallows a '}' on its line, and a key stays in the path until
// something ends it.
#include "Tessell2/config/text/parser.h"

#include <algorithm>
#include <utility>

#include "Tessell2/config/text/numbers.h"
#include "Tessell2/config/text/preprocess.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

constexpr size_t max_name_length = 511;
constexpr size_t max_levels = std::tuple_size_v<KeyPath>;
constexpr int max_braces_per_level = 2;  // an array's, and its element's
constexpr std::string_view statement_ends(";\0", 2);
constexpr std::string_view blanks = " \t";

// Results. Every syntax error that is not named here is a syntax_error.
constexpr int syntax_error = -1;
constexpr int member_outside_block = -2;
constexpr int misplaced_member = -3;
constexpr int bad_assignment = -4;
constexpr int unclosed_quote = -6;
constexpr int unexpected_character = -7;

bool begins_name(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool continues_name(char c) { return begins_name(c) || is_digit(c); }

// Zero behind the end.
char peek(std::string_view text, size_t offset = 0) {
  return offset < text.size() ? text[offset] : '\0';
}

// Splits off at most `length` characters.
std::string_view take(std::string_view& text, size_t length) {
  const std::string_view taken = text.substr(0, length);
  text.remove_prefix(taken.size());
  return taken;
}

bool skip(std::string_view& text, char expected) {
  return text.starts_with(expected) && !take(text, 1).empty();
}

size_t run_end(std::string_view text, size_t start, bool (*belongs)(char)) {
  while (belongs(peek(text, start))) ++start;
  return start;
}

void skip_blanks(std::string_view& text) { take(text, text.find_first_not_of(blanks)); }

std::string_view without_trailing_blanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(blanks) + 1);
}

int fail_at(int result, const char* format, std::string_view text) {
  log_error(format, std::string(text).c_str());
  return result;
}

struct Position {
  size_t level = 0;
  int open_braces = 0;  // at that level

  bool is_outermost() const { return level == 0 && open_braces == 0; }
};

// The positions to which the parser returns from members. Each lies at a lower level than the next,
// which bounds their number.
struct ParserStack {
  std::array<Position, max_levels> positions;
  size_t size = 0;
};

void parser_stack_push(ParserStack& stack, Position position) {
  stack.positions[stack.size++] = position;
}
Position parser_stack_pop(ParserStack& stack) { return stack.positions[--stack.size]; }

// What a key's spelling decides about its value.
struct KeyForm {
  bool has_brackets = false;  // its last component
  bool is_transient = false;  // it has a '.' or an index, and leaves the path after a scalar value
  bool went_down = false;     // the stack holds the position at which it began
};

// Each function that reads a token returns 0 or the parse's result.
class Parser {
 public:
  explicit Parser(const ValueHandler& handler) : handler_(handler) {}

  int read_statement(std::string_view statement) {
    rest_ = without_trailing_blanks(statement);
    for (skip_blanks(rest_); !rest_.empty(); skip_blanks(rest_)) {
      if (const int result = read_token()) return result;
    }
    return 0;
  }

  int finish() const {
    if (at_.is_outermost()) return 0;
    log_error(at_.open_braces > 0 ? "Expected '}' before end of file!!"
                                  : "Unexpected end of file!!");
    return syntax_error;
  }

 private:
  int read_token() {
    const char c = rest_.front();
    if (begins_name(c)) return read_assignment({});
    if (is_digit(c) || ((c == '+' || c == '-') && is_digit(peek(rest_, 1)))) return read_number();
    if (c == '[' && at_.level == 0) return read_section();
    if ((c == '\'' || c == '"') && at_.level > 0) return read_quoted_value();
    switch (c) {
      case '.': return read_member();
      case '{': return read_element_brace();
      case ',': return read_comma();
      case '}': return read_closing_brace();
    }
    log_error("Unexpected: %s (%d)", std::string(rest_).c_str(), static_cast<signed char>(c));
    return unexpected_character;
  }

  int read_section() {
    skip(rest_, '[');
    const size_t end = rest_.find(']');
    if (end == rest_.npos) return fail_at(syntax_error, "No matching ']': %s", rest_);
    section_ = without_trailing_blanks(take(rest_, end)).substr(0, max_name_length);
    skip(rest_, ']');
    return 0;
  }

  int read_member() {
    if (at_.is_outermost()) {
      return fail_at(member_outside_block, "Expected parameter before '.': %s", rest_);
    }
    if (!begins_name(peek(rest_, 1))) {
      return fail_at(misplaced_member, "Expected parameter before: %s", rest_);
    }
    if (at_.level + 1 == max_levels) {
      return fail_at(bad_assignment, "Max level of nesting reached: %s", rest_);
    }
    if (current().kind == KeyKind::group_element) {
      return fail_at(misplaced_member, "Expected '}':%s", rest_);
    }
    if (at_.open_braces > 0 && current().kind == KeyKind::array_element) {
      current().kind = KeyKind::structure_element;
    }
    skip(rest_, '.');
    KeyForm form;
    go_down(form);
    return read_assignment(form);
  }

  int read_assignment(KeyForm form) {
    const size_t end = rest_.find('=');
    if (end == rest_.npos) return fail_at(bad_assignment, "Expected '=' at: %s", rest_);
    if (const int result = read_key(without_trailing_blanks(take(rest_, end)), form)) return result;
    skip(rest_, '=');
    skip_blanks(rest_);
    return rest_.starts_with('{') ? open_block(form) : read_scalar_value(form);
  }

  int read_key(std::string_view key, KeyForm& form) {
    while (true) {
      if (const int result = read_component(key, form)) return result;
      if (key.empty()) return 0;
      if (!skip(key, '.')) return fail_at(syntax_error, "Expected member/array:%s", key);
      if (!begins_name(peek(key))) return fail_at(syntax_error, "Expected member name:%s", key);
      if (at_.level + 1 == max_levels) {
        return fail_at(syntax_error, "Max level of nesting reached: %s", key);
      }
      if (form.has_brackets) {
        current().kind = KeyKind::structure_element;
      } else {
        become_structure();
      }
      form.is_transient = true;
      go_down(form);
    }
  }

  int read_component(std::string_view& key, KeyForm& form) {
    current().name = take(key, run_end(key, 0, continues_name)).substr(0, max_name_length);
    form.has_brackets = skip(key, '[');
    if (!form.has_brackets) return 0;

    current().kind = KeyKind::array_element;
    current().index = 0;
    for (const char digit : take(key, run_end(key, 0, is_digit))) {
      current().index = low16(current().index * 10 + (digit - '0'));
      form.is_transient = true;
    }
    return skip(key, ']') ? 0 : fail_at(syntax_error, "Expected numeral after '[':%s", key);
  }

  int read_scalar_value(const KeyForm& form) {
    if (current().kind == KeyKind::unused) current().kind = KeyKind::scalar;
    if (const int result = deliver(take(rest_, rest_.find(',')))) return result;
    if (!form.is_transient) return 0;
    if (form.went_down) {
      go_up();
    } else {
      current() = {};
    }
    return 0;
  }

  int read_number() {
    note_value_group();
    return deliver(take(rest_, run_end(rest_, 1, is_digit)));
  }

  int read_quoted_value() {
    const char quote = rest_.front();
    const size_t end = rest_.find(quote, 1);
    if (end == rest_.npos) {
      log_error("Expected '%c' : %s", quote, std::string(rest_).c_str());
      return unclosed_quote;
    }
    note_value_group();
    return deliver(take(rest_, end + 1));
  }

  int open_block(const KeyForm& form) {
    if (!form.has_brackets) become_structure();
    return open_brace();
  }

  int read_element_brace() {
    const bool in_array = current().kind == KeyKind::array_element || is_in_element();
    if (at_.open_braces == 0 || !in_array)
      return fail_at(syntax_error, "Unexpected '{': %s", rest_);
    current().kind = KeyKind::array_element;  // until its first token tells what the element is
    return open_brace();
  }

  int open_brace() {
    if (at_.open_braces == max_braces_per_level) return fail_in_level("Unexpected '{':%s(%s)");
    ++at_.open_braces;
    skip(rest_, '{');
    return 0;
  }

  int read_comma() {
    if (at_.open_braces > 0) {
      if (current().kind == KeyKind::unused) return fail_in_level("Unexpected ',':%s(%s)\n");
      note_value_group();
      if (current().kind == KeyKind::array_element) ++current().index;
    } else if (at_.level > 0) {
      go_up();
    } else if (current().kind == KeyKind::scalar) {
      init_key_path();
    } else {
      return fail_at(syntax_error, "Unexpected ',': %s", rest_);
    }
    skip(rest_, ',');
    return 0;
  }

  int read_closing_brace() {
    while (at_.open_braces == 0 && at_.level > 0) go_up();
    if (at_.open_braces == 0) return fail_in_level("Unexpected '}':%s(%s)");
    if (current().kind == KeyKind::unused) return fail_in_level("Unexpected '}': %s(%s)");

    skip(rest_, '}');
    if (--at_.open_braces > 0) {
      if (is_in_element()) current().kind = KeyKind::array_element;
    } else if (at_.level > 0) {
      go_up();
    } else {
      init_key_path();
    }
    return 0;
  }

  int deliver(std::string_view value) {
    const int result = handler_(section_, path_, value);
    if (result >= 0) return 0;
    log_error("config parser failed!");
    return result;
  }

  KeyLevel& current() { return path_[at_.level]; }

  bool is_in_element() {
    return current().kind == KeyKind::group_element || current().kind == KeyKind::structure_element;
  }

  void become_structure() {
    current().kind = KeyKind::structure;
    current().index = KeyLevel::no_index;
  }

  // An element that does not begin with a member is a group of values.
  void note_value_group() {
    if (at_.open_braces == max_braces_per_level && current().kind == KeyKind::array_element) {
      current().kind = KeyKind::group_element;
    }
  }

  // However many levels one key fills, a single go_up() leaves them all.
  void go_down(KeyForm& form) {
    if (!std::exchange(form.went_down, true)) parser_stack_push(stack_, at_);
    at_ = {at_.level + 1, 0};
  }

  void go_up() {
    at_ = parser_stack_pop(stack_);
    const size_t levels_kept = at_.is_outermost() ? 0 : at_.level + 1;
    std::fill(path_.begin() + levels_kept, path_.end(), KeyLevel{});
  }

  void init_key_path() { path_.fill({}); }

  int fail_in_level(const char* format) {
    log_error(format, std::string(rest_).c_str(), current().name.c_str());
    return syntax_error;
  }

  const ValueHandler& handler_;
  std::string_view rest_;  // of the statement
  std::string section_;
  KeyPath path_;
  Position at_;
  ParserStack stack_;
};

}  // namespace

int parse_config_text(std::string text, const ValueHandler& handler) {
  preprocess_config_text(text);
  Parser parser(handler);
  for (std::string_view rest = text; !rest.empty(); take(rest, 1)) {
    const std::string_view statement = take(rest, rest.find_first_of(statement_ends));
    if (const int result = parser.read_statement(statement)) return result;
  }
  return parser.finish();
}

}  // namespace vexa::engine
