#include "Tessell2/config/text/writer.h"

#include <algorithm>

#include "Tessell2/config/text/enciphered_section.h"
#include "Tessell2/config/text/sections.h"
#include "Tessell2/runtime/log.h"
#include "common/format.h"
#include "fields.h"

namespace vexa::engine {
namespace {

constexpr size_t max_text_bytes = max_plaintext_bytes - 1;  // a NUL must fit behind it

constexpr std::array readable_touch_fields{VEXA_TOUCH_FIELD(X_Range), VEXA_TOUCH_FIELD(Y_Range)};

// The count comes last, and goes with the frequency configurations.
static_assert(variant::chip_fields.back().offset == VEXA_CHIP_FIELD(config_count).offset);
constexpr Fields readable_chip_fields =
    Fields(variant::chip_fields).first(variant::chip_fields.size() - 1);

// What stands before a key and behind its value.
struct Punctuation {
  const char* before;
  const char* after;
};
constexpr Punctuation outermost{"\r\n", ""};
constexpr Punctuation member{"\r\n\t.", ","};

class TextBuilder {
 public:
  TextBuilder(const Settings& settings, std::string& text) : settings_(settings), text_(text) {}

  // The two texts begin alike, and differ in the fields that they show.
  void write_head(const char* type_name, Fields touch_fields, Fields chip_fields) {
    write_section_line("Chip Type", chip_section);
    text_ += format_text("\r\n%s=%s\r\n", chip_type_key, type_name);

    write_section_line("Touch Configurations", touch_section);
    for (const Field& field : touch_fields) write_field(field, outermost);
    text_ += "\r\n";

    write_chip_config(chip_fields);
  }

  // All of them, whatever the count says.
  void write_frequency_configs() {
    text_ += format_text("\r\n%s[] = {", variant::frequency_configs_key);
    for (int config = 0; config < max_frequency_configs; ++config) {
      text_ += format_text("\r\n\t{ ; Index: %d\r\n", config);
      for (const Field& field : variant::frequency_fields) {
        write_field(field.in_configuration(config), member);
      }
      text_ += "\r\n\t},\r\n";
    }
    text_ += "\r\n}\r\n";
  }

 private:
  void write_chip_config(Fields fields) {
    write_section_line("Chip configurations", chip_section);
    for (const Field& field : fields) write_field(field, outermost);
  }

  void write_section_line(const char* comment, const char* section) {
    text_ += format_text("\r\n;%s\r\n[%s]", comment, section);
  }

  void write_field(const Field& field, const Punctuation& marks) {
    if (field.shape == Field::Shape::comp_table) return write_comp_table(field);
    if (is_zero(field)) return;
    if (field.shape == Field::Shape::array) return write_array(field, marks);
    text_ += format_text("%s%s=%d%s", marks.before, field.key, value(field, 0), marks.after);
  }

  void write_array(const Field& field, const Punctuation& marks) {
    text_ += format_text("%s%s[] = {", marks.before, field.key);
    for (size_t index = 0; index < field.count; ++index) {
      if (index > 0) text_ += ',';
      if (index % field.line_length == 0) text_ += "\r\n\t";
      text_.append(" ").append(std::to_string(value(field, index)));
    }
    text_ += format_text("\r\n\t}%s\r\n", marks.after);
  }

  void write_comp_table(const Field& field) {
    text_ += format_text("\r\n%s = {", field.key);
    for (const Field& part : comp_table_members(field)) write_field(part, member);
    text_ += "\r\n}\r\n";
  }

  int value(const Field& field, size_t index) const { return field_value(settings_, field, index); }

  bool is_zero(const Field& field) const {
    const Bytes bytes = field_bytes(settings_, field);
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
  }

  const Settings& settings_;
  std::string& text_;
};

}  // namespace

std::optional<ConfigText> write_config_text(const Settings& settings, uint32_t chip_type) {
  if (chip_type >= variant::chip_type_names.size()) {
    log_error("Unkonwn chip Type!!");
    return std::nullopt;
  }
  const char* const type_name = variant::chip_type_names[chip_type];

  ConfigText text{.readable = "", .complete = config_head_line};
  TextBuilder(settings, text.readable)
      .write_head(type_name, readable_touch_fields, readable_chip_fields);
  text.readable += "\r\n";

  TextBuilder complete(settings, text.complete);
  complete.write_head(type_name, variant::touch_fields, variant::chip_fields);
  complete.write_frequency_configs();
  if (text.complete.size() > max_text_bytes) return std::nullopt;
  return text;
}

}  // namespace vexa::engine
