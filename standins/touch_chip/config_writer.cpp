#include "standins/touch_chip/config_writer.h"

#include <bit>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/process.h"
#include "standins/files.h"

namespace vexa::standin {
namespace {

constexpr uint8_t float_code = 5;
constexpr uint8_t struct_code = 8;
constexpr uint8_t array_code = 9;

struct Type {
  const char* name;
  uint8_t code;
  size_t width;
  int64_t lowest;
  int64_t highest;
};

constexpr Type types[] = {
    {"u32", 1, 4, 0, UINT32_MAX},   {"i32", 2, 4, INT32_MIN, INT32_MAX},
    {"u16", 3, 2, 0, UINT16_MAX},   {"i16", 4, 2, INT16_MIN, INT16_MAX},
    {"float", float_code, 4, 0, 0}, {"flag", 6, 1, 0, 1},
    {"struct", struct_code},        {"u8", 10, 1, 0, UINT8_MAX},
};

struct Parameter {
  uint32_t id;
  Type type;
};

void append(ByteString& bytes, const ByteString& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

class Compiler {
 public:
  explicit Compiler(const std::string& source) : lines_(source) { advance(); }

  // Up to the closing sign, or with none given, to the end.
  ByteString elements(const std::string& closing = "") {
    ByteString bytes;
    while (!accept(closing)) append(bytes, element());
    return bytes;
  }

 private:
  ByteString element() {
    const Parameter parameter = declaration();
    if (!accept("=")) fail("expected =");
    if (!accept("[")) return value(parameter);
    ByteString items;
    for (uint32_t index = 0; !accept("]"); ++index) append(items, value({index, parameter.type}));
    return config_element(parameter.id, array_code, items);
  }

  Parameter declaration() {
    const std::string name = word_;
    if (name.empty()) fail("expected }");
    advance();
    if (word_ != "=") {
      const uint32_t id = static_cast<uint32_t>(integer(0, 0xFFFFFF));
      declared_[name] = {id, type()};
    }
    if (!declared_.contains(name)) fail(name + " has not been declared");
    return declared_[name];
  }

  Type type() {
    for (const Type& each : types) {
      if (accept(each.name)) return each;
    }
    fail("expected a type");
  }

  ByteString value(const Parameter& parameter) {
    const Type& type = parameter.type;
    ByteString payload;
    if (type.code == struct_code) {
      if (!accept("{")) fail("expected {");
      payload = elements("}");
    } else {
      payload = words({type.code == float_code
                           ? std::bit_cast<uint32_t>(real())
                           : static_cast<uint32_t>(integer(type.lowest, type.highest))});
      payload.resize(type.width);
    }
    return config_element(parameter.id, type.code, payload);
  }

  int64_t integer(int64_t lowest, int64_t highest) {
    char* end = nullptr;
    const int64_t number = std::strtoll(word_.c_str(), &end, word_.starts_with("0x") ? 16 : 10);
    if (word_.empty() || *end != '\0') fail("expected a whole number");
    if (number < lowest || number > highest) fail(word_ + " is out of range");
    advance();
    return number;
  }

  float real() {
    char* end = nullptr;
    const float number = std::strtof(word_.c_str(), &end);
    if (word_.empty() || *end != '\0') fail("expected a number");
    advance();
    return number;
  }

  bool accept(const std::string& word) {
    if (word_ != word) return false;
    advance();
    return true;
  }

  // The word is empty at the end of the source.
  void advance() {
    word_.clear();
    for (std::string line; !(line_ >> word_) && std::getline(lines_, line); ++line_number_) {
      line_.clear();
      line_.str(line.substr(0, line.find('#')));
    }
  }

  [[noreturn]] void fail(const std::string& reason) const {
    throw std::invalid_argument("line " + std::to_string(line_number_) + ": " + reason);
  }

  std::istringstream lines_;
  std::istringstream line_;
  int line_number_ = 0;
  std::string word_;
  std::map<std::string, Parameter> declared_;
};

}  // namespace

ByteString compile_parameter_tree(const std::string& source) { return Compiler(source).elements(); }

ByteString compile_touch_config(const std::string& source) {
  constexpr uint32_t parameter_section = 0xC100;
  constexpr uint32_t main_tree = 0x10;
  return config_file(config_section(
      parameter_section, config_element(main_tree, struct_code, compile_parameter_tree(source))));
}

std::string sample_touch_source() {
  return read_text(platform::host_directory() + "touch_sample.txt");
}

ByteString config_element(uint32_t id, uint8_t type, const ByteString& payload) {
  return config_section(id | uint32_t{type} << 24, payload);
}

ByteString config_section(uint32_t id, const ByteString& payload) {
  return joined({words({id, static_cast<uint32_t>(8 + payload.size())}), payload});
}

ByteString config_file(const ByteString& sections) {
  return joined({{'A', 'r', 'D', 's', 'C', 'f', 'g', 'P'},
                 words({0, static_cast<uint32_t>(12 + sections.size())}),
                 sections});
}

}  // namespace vexa::standin
