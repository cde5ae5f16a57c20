/*
 * Builds, resets and destroys the context in which frames are processed. A configuration is
 * checked first, because the stages are constructed from it. The context then takes its own copy,
 * the touch processor is added, and a full reset brings the stages to their starting state.
 */
#include "ZNR50H/runtime/touch_context.h"

namespace vexa::touch {
namespace {

constexpr int max_filtered_values = 2120;  // the nodes and one extra row
constexpr int max_raw_values = 20000;      // the most that a set of blocks may hold

// Works in 64 bits so that large factors do not overflow before they are compared. For 52 rows of
// 40 columns the filtered values come to 53 * 40 = 2120, which just fits.
bool panel_fits(const TouchLibConfig& config) {
  const int64_t rows = config.rows();
  const int64_t columns = config.columns();
  const int64_t extra_rows = config.frame.extra_rows;
  return rows >= 1 && columns >= 1 && extra_rows >= 1 && rows * columns <= max_nodes &&
         (rows + 1) * columns <= max_filtered_values &&
         (rows + extra_rows) * columns <= max_raw_values;
}

bool is_valid(const FrameConfig& config) {
  return config.noise_lines >= 1 && config.noise_line_length >= 1 && config.report_rate >= 1 &&
         config.sensor_pattern < sensor_pattern_count;
}

std::unique_ptr<TouchContext> create_touch_context(const TouchLibConfig& config,
                                                   LastingState& lasting) {
  auto context = std::make_unique<TouchContext>(config);
  // Takes the context's own copy of the configuration, which lives as long as the processor does.
  context->processor = create_touch_processor(context->config.processor, lasting);
  if (!context->processor) return nullptr;
  context->magic = TouchContext::live_magic;
  // Needs the processor, which a full reset dereferences, and so follows the null check.
  reset_touch_context(*context);
  return context;
}

}  // namespace

// Members are initialised in the order of their declaration, so config is already copied when the
// capture buffer is sized and the stages are built on it.
TouchContext::TouchContext(const TouchLibConfig& source)
    : config(source),
      capture{std::vector<uint8_t>(capture_buffer_size(config))},
      search{config},
      conditioner(config, capture, search) {
  fill_default_thresholds(config.baseline);
}

std::unique_ptr<TouchContext> init_processing(const TouchLibConfig& config, LastingState& lasting) {
  const bool valid = panel_fits(config) && is_valid(config.frame) && is_valid(config.channels) &&
                     is_valid(config.search);
  return valid ? create_touch_context(config, lasting) : nullptr;
}

void reset_touch_context(TouchContext& context, ResetMode mode, int slot) {
  if (mode == ResetMode::slot_table) return reset_slot_table(*context.processor);
  if (mode == ResetMode::one_slot) return reset_touch_slot(*context.processor, slot);
  reset_touch_processor(*context.processor);
  reset_frequency_search(context.search);
  reset_conditioner(context.conditioner);
}

// Leaves the pointer null, so that a repeated call does nothing.
void destroy_touch_context(std::unique_ptr<TouchContext>& context) {
  if (context && context->magic == TouchContext::live_magic) context.reset();
}

}  // namespace vexa::touch
