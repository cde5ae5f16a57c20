# vexa_add_engine(NAME VARIANT folder SOURCES source...)
#
# Compiles the core and the given sources into NAME_core, with the folder's variant.h and
# registers.h first on the include path, and builds the engine from that and the exports.

set(engine_core ${CMAKE_CURRENT_LIST_DIR})

# What every engine has.
set(engine_core_sources
  # Runtime
  runtime/callbacks.cpp
  runtime/chip_link.cpp
  runtime/configuration.cpp
  runtime/engine_commands.cpp
  runtime/executor.cpp
  runtime/host_control.cpp
  runtime/lifecycle.cpp
  runtime/log.cpp
  runtime/message.cpp
  runtime/protocol.cpp
  runtime/ring.cpp
  runtime/settings_store.cpp

  # Configuration
  config/field.cpp
  config/record.cpp

  # Chip driver
  chip/bring_up.cpp
  chip/builders.cpp
  chip/configure.cpp
  chip/dco.cpp
  chip/decode.cpp
  chip/drive_codes.cpp
  chip/driver.cpp
  chip/frequency_change.cpp
  chip/normalisation.cpp
  chip/power.cpp
  chip/tables.cpp
  chip/test_setups.cpp

  # Record handler
  machine/bring_up.cpp
  machine/host_commands.cpp
  machine/machine.cpp
  machine/scanning.cpp

  # Manufacturing tests and sensor tuning
  machine/measurement.cpp
  machine/sweep.cpp
  machine/test_frames.cpp
  machine/test_modes.cpp
  machine/test_summary.cpp
  machine/tuning.cpp
  machine/tuning_command.cpp
  machine/tuning_programs.cpp

  # Pipeline
  pipeline/baseline.cpp
  pipeline/blobs.cpp
  pipeline/class_table.cpp
  pipeline/conditioning.cpp
  pipeline/debounce.cpp
  pipeline/detection.cpp
  pipeline/edges.cpp
  pipeline/episode.cpp
  pipeline/noise.cpp
  pipeline/pipeline.cpp
  pipeline/reports.cpp
  pipeline/samples.cpp
  pipeline/snapping.cpp
  pipeline/touch_list.cpp
  pipeline/tracking.cpp
  pipeline/water.cpp
)
list(TRANSFORM engine_core_sources PREPEND ${engine_core}/)

function(vexa_add_engine name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VARIANT" "SOURCES")
  # An object of its own, so that a test can put in a log that also keeps the debug lines.
  set_source_files_properties(${engine_core}/runtime/log.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  vexa_add_variant(${name} CORE ${engine_core_sources} VARIANT ${arg_VARIANT}
                   SOURCES ${arg_SOURCES} LINK vexa_platform
                   DEF ${engine_core}/runtime/engine.def EXPORTS ${engine_core}/runtime/exports.cpp)
endfunction()
