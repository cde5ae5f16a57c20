# The configuration text, for the engines that keep their settings in one.

set(VEXA_CONFIG_KEY_TEXT 7C1E5A93D04B68F2A7359EC1B06D48F35E92A7C40D1B86F3297A5CE0B4D1638F
    CACHE STRING "64 hexadecimal characters from which SealLib derives the configuration files' key")
string(LENGTH "${VEXA_CONFIG_KEY_TEXT}" key_text_length)
if(NOT key_text_length EQUAL 64 OR NOT VEXA_CONFIG_KEY_TEXT MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "VEXA_CONFIG_KEY_TEXT must be 64 hexadecimal characters.")
endif()

# In a source file, the text stays out of the compiler's command line and so out of build logs.
file(CONFIGURE OUTPUT key_text.cpp CONTENT [[
#include "Tessell2/config/text/cipher.h"

const char vexa::engine::config_key_text[] = "@VEXA_CONFIG_KEY_TEXT@";
]] @ONLY)

set(text_format_sources
  cipher.cpp
  classifier_keys.cpp
  enciphered_section.cpp
  numbers.cpp
  parser.cpp
  preprocess.cpp
  sections.cpp
  text_file.cpp
  writer.cpp
)
list(TRANSFORM text_format_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(APPEND text_format_sources ${CMAKE_CURRENT_BINARY_DIR}/key_text.cpp)
