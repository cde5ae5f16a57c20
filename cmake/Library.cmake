# vexa_add_library(NAME DEF file.def [SOURCES source...] [LINK target...] [NO_HOOKS])
#
# Builds bin/NAME.dll or bin/NAME.so, which exports what the .def file lists and nothing else.
# The .def file is written for 32-bit Windows, one "symbol@bytes == exported name" a line; the
# other platforms export the bare symbols. Unless NO_HOOKS is given, the library defines the hooks
# of platform/library.h.
function(vexa_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_HOOKS" "DEF" "SOURCES;LINK")
  cmake_path(ABSOLUTE_PATH arg_DEF)

  add_library(${name} SHARED ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE vexa_options ${arg_LINK})
  if(NOT arg_NO_HOOKS)
    target_link_libraries(${name} PRIVATE vexa_library_entry)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin
    VEXA_DEF ${arg_DEF})

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_DEF})
  file(STRINGS ${arg_DEF} symbols REGEX "^ *[A-Za-z_0-9]+@[0-9]+ == ")
  list(TRANSFORM symbols REPLACE "^ *([A-Za-z_0-9]+)@.*" "\\1")
  set(derived ${CMAKE_CURRENT_BINARY_DIR}/${name})

  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_sources(${name} PRIVATE ${arg_DEF})
  elseif(WIN32)
    list(JOIN symbols "\n" lines)
    file(CONFIGURE OUTPUT ${derived}.def CONTENT "EXPORTS\n${lines}\n")
    target_sources(${name} PRIVATE ${derived}.def)
  else()
    file(CONFIGURE OUTPUT ${derived}.map CONTENT "{ global: ${symbols}; local: *; };\n")
    target_link_options(${name} PRIVATE LINKER:--version-script=${derived}.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${derived}.map)
    if(NOT VEXA_SANITIZERS)
      target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
  endif()
endfunction()

# vexa_add_variant(NAME CORE source... VARIANT folder DEF file.def EXPORTS source [SOURCES source...]
#                  [LINK target...])
#
# Compiles shared sources once more for one variant, with the variant's folder first on the include
# path, into NAME_core, which tests link as well, and builds the library NAME over it.
function(vexa_add_variant name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "VARIANT;DEF;EXPORTS" "CORE;SOURCES;LINK")
  add_library(${name}_core STATIC ${arg_CORE} ${arg_SOURCES})
  target_include_directories(${name}_core BEFORE PUBLIC ${arg_VARIANT})
  target_link_libraries(${name}_core PUBLIC ${arg_LINK})
  vexa_add_library(${name} DEF ${arg_DEF} SOURCES ${arg_EXPORTS} LINK ${name}_core)
endfunction()
