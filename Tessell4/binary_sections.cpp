#include "Tessell4/binary_sections.h"

#include "fields.h"

namespace vexa::engine {
namespace {

constexpr size_t touch_settings_at = config_header_bytes;
constexpr size_t classifier_at = touch_settings_at + touch_settings_bytes;
constexpr size_t chip_configuration_at = classifier_at + classifier_bytes;

// In the touch settings.
constexpr size_t frame_scratch_word_offset = 46;  // no setting: 0 once a frame has been processed
constexpr size_t startup_mode_offset = 248;

constexpr size_t description_reference_bytes = 4;  // in front of each range; it means nothing
constexpr size_t chip_head_bytes = 60;
constexpr size_t frequency_config_bytes = 1694;
static_assert(chip_head_bytes + max_frequency_configs * frequency_config_bytes ==
              chip_configuration_bytes);

// The fields of a record lie back to back, except that these follow bytes which hold no setting.
struct FieldAfterGap {
  std::string_view key;
  size_t offset;  // in its record
};
constexpr FieldAfterGap fields_after_gaps[] = {
    // The touch settings
    {"FramesApplied4_ThMov0", 24},
    {"water_rejection", 34},
    {"GainConfig", 52},
    {"NorSensitivityThres", 62},
    {"comp_x_finger", 192},
    // A frequency configuration
    {"gain", 6},
    {"tx_phase_delays", 98},
    {"self_offset_phase_delay", 132},
    {"mutual_gsel", 334},
    {"idle_positive_threshold", 1686},
};

// Calls `visit(position in the file, a span of the setting)` for every setting, in either
// direction.
template <typename AnySettings, typename Visit>
void for_each_setting(AnySettings& settings, Visit visit) {
  const auto visit_record = [&](size_t start, Fields fields, size_t frequency_config) {
    size_t offset = 0;
    for (const Field& field : fields) {
      for (const FieldAfterGap& gap : fields_after_gaps) {
        if (gap.key == field.key) offset = gap.offset;
      }
      visit(start + offset, field_bytes(settings, field.in_configuration(frequency_config)));
      offset += field.size_bytes();
    }
  };

  visit_record(touch_settings_at, variant::touch_fields, 0);
  visit(touch_settings_at + startup_mode_offset, std::span(&settings.classifier_startup_mode, 1));

  size_t position = classifier_at;
  for (int object_class = 0; object_class < class_count; ++object_class) {
    for (auto& range : settings.classes.ranges[object_class]) {
      visit(position + description_reference_bytes, std::span(&range, 1));
      position += description_reference_bytes + sizeof range;
    }
    const std::span match_flags(settings.classes.match_flags[object_class]);
    visit(position, match_flags);
    position += match_flags.size_bytes();
  }

  visit_record(chip_configuration_at, variant::chip_fields, 0);
  for (size_t config = 0; config < max_frequency_configs; ++config) {
    visit_record(chip_configuration_at + chip_head_bytes + config * frequency_config_bytes,
                 variant::frequency_fields, config);
  }
}

}  // namespace

void parse_binary_config_sections(const BinaryConfigurationFile& image, Settings& settings) {
  WireReader file(image);
  for_each_setting(settings, [&](size_t at, auto setting) { file.seek(at).array(setting); });
}

void write_binary_config_sections(const Settings& settings, bool frames_processed,
                                  BinaryConfigurationFile& image) {
  WireWriter file(image);
  for_each_setting(settings, [&](size_t at, auto setting) { file.seek(at).array(setting); });
  if (frames_processed) file.seek(touch_settings_at + frame_scratch_word_offset).u16(0);
}

}  // namespace vexa::engine
