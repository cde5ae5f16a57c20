# vexa_add_touch_library(NAME VARIANT folder SOURCES source...)
#
# Compiles the core and the given sources into NAME_core, with the folder's variant.h first on the
# include path, and builds the touch library from that and the exports.

set(touch_core ${CMAKE_CURRENT_LIST_DIR})

# What never sees a variant.h is built once for all chips.
set(touch_stage_sources
  conditioning/baseline.cpp
  conditioning/cleanup.cpp
  conditioning/common_mode.cpp
  conditioning/drift.cpp
  conditioning/image.cpp
  conditioning/labelling.cpp
  conditioning/large_object.cpp
  conditioning/line_noise.cpp
  conditioning/moisture.cpp
  conditioning/noise_metric.cpp
  conditioning/normalization.cpp
  conditioning/recovery.cpp
  conditioning/self_capacitance.cpp
  conditioning/sensor_pattern.cpp
  conditioning/temporal_filter.cpp
  config/config_file.cpp
  config/schema.cpp
  detection/candidate_scores.cpp
  detection/candidates.cpp
  detection/class_history.cpp
  detection/classifier.cpp
  detection/detection.cpp
  detection/fourier_resample.cpp
  detection/networks.cpp
  detection/regions.cpp
  detection/resolver.cpp
  detection/segmentation.cpp
  detection/template_matching.cpp
  detection/touch_processor.cpp
  output/catch_up.cpp
  output/edge_exit.cpp
  output/postprocess.cpp
  output/report_slots.cpp
  output/report_tables.cpp
  output/smoothing.cpp
  output/stationary_lock.cpp
  output/touch_shape.cpp
  records/capture.cpp
  records/frame_decoder.cpp
  records/report_record.cpp
  runtime/frame_ring.cpp
  runtime/host_callbacks.cpp
  search/frequency_list.cpp
  search/noise_history.cpp
  tracking/coordinate_mapper.cpp
  tracking/hypotheses.cpp
  tracking/matcher.cpp
  tracking/motion.cpp
  tracking/tracker.cpp
)
list(TRANSFORM touch_stage_sources PREPEND ${touch_core}/)
add_library(vexa_touch_stages STATIC ${touch_stage_sources})
target_link_libraries(vexa_touch_stages PUBLIC vexa_platform)

set(touch_core_sources
  conditioning/baseline_stage.cpp
  conditioning/conditioner.cpp
  runtime/frame_chain.cpp
  runtime/frame_dispatch.cpp
  runtime/library.cpp
  runtime/text_command.cpp
  runtime/touch_context.cpp
  search/frequency_search.cpp
)
list(TRANSFORM touch_core_sources PREPEND ${touch_core}/)

function(vexa_add_touch_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VARIANT" "SOURCES")
  vexa_add_variant(${name} CORE ${touch_core_sources} VARIANT ${arg_VARIANT}
                   SOURCES ${arg_SOURCES} LINK vexa_touch_stages
                   DEF ${touch_core}/runtime/touch.def EXPORTS ${touch_core}/runtime/exports.cpp)
endfunction()
