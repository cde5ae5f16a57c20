#include "Tessell2/config/text/sections.h"

#include "Tessell2/config/text/numbers.h"
#include "Tessell2/runtime/log.h"
#include "fields.h"

namespace vexa::engine {
namespace {

constexpr int go_on = 1;

bool is_value(const KeyLevel& key) {
  return key.kind == KeyKind::scalar || key.kind == KeyKind::array_element;
}

// No setting lies deeper than a member of an outermost key.
bool is_too_deep(const KeyPath& key) { return key[2].is_named() || key[3].is_named(); }

std::optional<Field> find_field(Fields fields, const KeyLevel& key, Field::Shape shape) {
  const size_t index = field_index(fields, key.name);
  if (index == fields.size() || fields[index].shape != shape) return std::nullopt;
  return fields[index];
}

// Stores a scalar or an array element that the table has a place for.
KeyResult store_value(Settings& settings, Fields fields, const KeyLevel& key,
                      std::string_view value, size_t frequency_config = 0) {
  if (!is_value(key)) return KeyResult::rejected;
  const bool is_scalar = key.kind == KeyKind::scalar;
  const auto field =
      find_field(fields, key, is_scalar ? Field::Shape::scalar : Field::Shape::array);
  const size_t index = is_scalar ? 0 : key.index;
  if (!field || index >= field->count) return KeyResult::rejected;

  store_field_value(settings, field->in_configuration(frequency_config), index,
                    convert_number(value, field->conversion));
  return KeyResult::stored;
}

KeyResult parse_chip_config_key(Settings& settings, const KeyPath& key, std::string_view value) {
  if (key[0].name == chip_type_key) {
    if (value != variant::chip_type_names[variant::chip_type]) return KeyResult::wrong_chip;
    settings.chip_type = variant::chip_type;
    return KeyResult::stored;
  }
  if (is_too_deep(key)) return KeyResult::rejected;

  if (key[1].is_named() && key[0].name == variant::frequency_configs_key) {
    if (key[0].kind != KeyKind::structure_element || key[0].index >= max_frequency_configs) {
      return KeyResult::rejected;
    }
    return store_value(settings, variant::frequency_fields, key[1], value, key[0].index);
  }
  if (key[1].is_named() && !variant::ignores_stray_chip_members) return KeyResult::rejected;
  return store_value(settings, variant::chip_fields, key[0], value);
}

KeyResult read_touch_config_key(Settings& settings, const KeyPath& key, std::string_view value) {
  if (is_too_deep(key)) return KeyResult::rejected;

  if (key[1].is_named()) {
    const auto table = find_field(variant::touch_fields, key[0], Field::Shape::comp_table);
    if (!table || key[0].kind != KeyKind::structure) return KeyResult::rejected;
    return store_value(settings, comp_table_members(*table), key[1], value);
  }
  if (!key[0].is_named() || !is_value(key[0])) {
    log_error("Unkown Configuration(%s)!", key[0].name.c_str());
    return KeyResult::rejected;
  }
  return store_value(settings, variant::touch_fields, key[0], value);
}

// One debug line for each level of the path, the deepest first.
void report_config_key_error(const std::string& section, const KeyPath& key) {
  for (size_t deepest = key.size(); deepest-- > 0;) {
    if (!key[deepest].is_named()) continue;
    std::string path = key[0].name;
    for (size_t level = 1; level <= deepest; ++level) path.append("->").append(key[level].name);
    log_debug("Error in %s Configuration: %s", section.c_str(), path.c_str());
  }
}

// A section whose name is as long as a known one is passed over in silence.
void report_unknown_section(const std::string& section) {
  for (const std::string_view known : {chip_section, touch_section, classifier_section}) {
    if (section.size() == known.size()) return;
  }
  log_error("Unknown Configuration!!");
}

}  // namespace

int dispatch_config_section(Settings& settings, const std::string& section, const KeyPath& key,
                            std::string_view value) {
  KeyResult result = KeyResult::stored;
  if (section == chip_section) {
    result = parse_chip_config_key(settings, key, value);
  } else if (section == touch_section) {
    result = read_touch_config_key(settings, key, value);
  } else if (section == classifier_section) {
    result = read_classifier_key(settings, key[0].name, value);
  } else {
    report_unknown_section(section);
  }
  if (result == KeyResult::stored) return go_on;

  log_error("Invalid Configuration:");
  if (variant::reports_rejected_key_path) report_config_key_error(section, key);
  return result == KeyResult::wrong_chip ? static_cast<int>(result) : go_on;
}

}  // namespace vexa::engine
