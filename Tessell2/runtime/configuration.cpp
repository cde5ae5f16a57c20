/*
 * Turns the settings into a configured chip driver, machine and pipeline. The order is fixed: the
 * settings are reloaded, the chip is configured from them, the touch settings are applied once the
 * layout has pixels, and the decode tables are built from that layout. A step that fails ends the
 * load with a nonzero code, and what earlier steps changed stays changed.
 */
#include "Tessell2/runtime/configuration.h"

#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// The row axis gets the larger range; the mirror flag in bit 15 travels with each.
std::pair<uint16_t, uint16_t> report_ranges(const TouchConfig& config) {
  const uint16_t x = low16(config.X_Range);
  const uint16_t y = low16(config.Y_Range);
  // The ranges are compared without their flags but returned with them: X 0x8438 (1080, mirrored)
  // and Y 0x0960 (2400) give 0x0960 first, then 0x8438. Equal ranges keep X first.
  return (x & range_mask) < (y & range_mask) ? std::pair(y, x) : std::pair(x, y);
}

int apply_touch_config(Engine& engine) {
  amend_settings(engine.store, engine.settings, complete_settings);
  // A reference, so it shows the settings as completed above.
  const TouchConfig& config = engine.settings.touch_config;
  ChipDriver& chip = engine.chip;

  chip.operating_mode = OperatingMode::active;
  if (chip.layout.npix() == 0) {
    log_error("Chip config failed");
    return -1;
  }
  chip.active_frame_rate = low16(config.FrameRate_Active);
  chip.idle_frame_rate = low16(config.FrameRate_Idle);
  engine.machine.idle_timeout_ms = config.T_IdleOut;
  // A setting of 5 becomes 5000 ms.
  engine.machine.scan.interval_ms = config.default_freq_hopping_interval * 1000u;

  const auto [range_a, range_b] = report_ranges(config);
  apply_pipeline_settings(engine.pipeline, range_a, range_b);
  return 0;
}

int configure_driver(Engine& engine) {
  // One number carries both outcomes: negative is an error code, anything else the scan frequency,
  // which is written back if the settings name another.
  const int scan_frequency = descriptor.configure_chip(engine.chip);
  if (scan_frequency < 0) return scan_frequency;
  if (scan_frequency != engine.settings.touch_config.DefaultScanFrequency) {
    amend_settings(engine.store, engine.settings, [&](Settings& settings) {
      settings.touch_config.DefaultScanFrequency = low16(scan_frequency);
    });
  }
  return 0;
}

int load_config_by_name(Engine& engine) {
  return build_default_paths(engine.store) ? load_and_init_config(engine) : -1;
}

}  // namespace

int load_and_init_config(Engine& engine) {
  // The code from the reload is passed on as it is; the later steps map theirs to -1 for the chip
  // and -2 for the touch settings.
  if (const int result = reload_settings(engine.store, engine.settings)) return result;
  if (const int result = configure_driver(engine)) {
    log_error("Chip Initialization failed(%d)!", result);
    return -1;
  }
  if (const int result = apply_touch_config(engine)) {
    log_error("Initialization failed(%d)!", result);
    return -2;
  }
  descriptor.build_decode_matrix(engine.chip.layout);
  descriptor.build_channel_index_maps(engine.chip.layout, engine.settings.chip);
  amend_settings(engine.store, engine.settings, [](Settings& settings) {
    apply_classifier_startup_mode(settings.classes, settings.classifier_startup_mode);
  });
  log_debug("config loaded.");
  return 0;
}

int init_engine_state(Engine& engine) {
  // Messages queued before the load are dropped.
  clear_ring(engine.link.ring);
  if (const int result = load_config_by_name(engine)) {
    log_error("Configuration load failed!");
    return result;
  }
  descriptor.run_init1(engine);
  return 0;
}

}  // namespace vexa::engine
