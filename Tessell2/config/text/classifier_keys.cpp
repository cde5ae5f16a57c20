// The classifier section: a start-up mode, and a key CLASS_FEATURE_WORD_low or _high for each
// bound.
#include "Tessell2/config/text/numbers.h"
#include "Tessell2/config/text/sections.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

constexpr std::string_view startup_mode_key = "OBJECT_CLASSIFIER_STARTUP_MODE";

constexpr std::array<const char*, feature_count> feature_words{
    "PEAK",  "ENERGY",         "PIXNUM",      "E2B",       "E2P",
    "L_VAL", "ENERGY_SQUARED", "ENERGY_ES2E", "PEAKINESS", "9PIX_PEAKINESS"};

struct Bound {
  const char* key_suffix;
  const char* label_suffix;
  int32_t FeatureRange::*value;
};
constexpr Bound bounds[] = {{"_low", "_l", &FeatureRange::low},
                            {"_high", "_h", &FeatureRange::high}};

// What the debug lines call each range.
// clang-format off
constexpr const char* range_labels[class_count][feature_count] = {
    {"HFPk", "HFE", "HFPx",  "HFE2B", "HFE2P", "HFLV", "HFESQ", "HFES2E", "HFPkn", "HF9PPkn"},
    {"SFPk", "SFE", "SFPxN", "SFE2B", "SFE2P", "SFLV", "SFESQ", "SFES2E", "SFPkn", "SF9PPkn"},
    {"FFP",  "FFE", "FFPxN", "FFE2B", "FFE2P", "FFLV", "FFESQ", "FFES2E", "FFPkn", "FF9PPkn"},
    {"PFP",  "PFE", "PFPx",  "PFE2B", "PFE2P", "PFLV", "PFESQ", "PFES2E", "PFPkn", "PF9PPkn"},
    {"EFPk", "EFE", "EFPx",  "EFE2B", "EFE2P", "EFLV", "EFESQ", "EFES2E", "EFPkn", "EF9PPkn"},
    {"WFPk", "WFE", "WFPxN", "WFE2B", "WFE2P", "WFLV", "WFESQ", "WFES2E", "WFPkn", "WF9PPkn"}};
// clang-format on

const char* bound_label(std::string_view key, int object_class, int feature) {
  return key == "PALM_FEATURE_L_VAL_high" ? "PF_LV" : range_labels[object_class][feature];
}

bool is_joined_from(std::string_view text, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
  }
  return text.empty();
}

// Text without a number leaves the setting as it is.
int scan_into(int32_t& setting, std::string_view value) {
  return setting = scan_decimal(value).value_or(setting);
}

}  // namespace

KeyResult read_classifier_key(Settings& settings, const std::string& name, std::string_view value) {
  log_debug("String: %s", name.c_str());
  if (name == startup_mode_key) {
    log_debug("Classifier startup mode: %d", scan_into(settings.classifier_startup_mode, value));
    return KeyResult::stored;
  }

  for (int object_class = 0; object_class < class_count; ++object_class) {
    for (int feature = 0; feature < feature_count; ++feature) {
      for (const Bound& bound : bounds) {
        if (!is_joined_from(name, {class_names[object_class], "_FEATURE_", feature_words[feature],
                                   bound.key_suffix})) {
          continue;
        }
        FeatureRange& range = settings.classes.ranges[object_class][feature];
        log_debug("%s%s: %d", bound_label(name, object_class, feature), bound.label_suffix,
                  scan_into(range.*bound.value, value));
        return KeyResult::stored;
      }
    }
  }
  return KeyResult::rejected;
}

}  // namespace vexa::engine
