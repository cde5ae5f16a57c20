# Compiler settings for the whole tree.

set(VEXA_SANITIZERS "" CACHE STRING "Sanitizers to build with, as for -fsanitize=")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The files are small, and most of their compile time goes on the standard headers, so each target
# is compiled as one unit. Names that are private to a file must differ within a target.
option(CMAKE_UNITY_BUILD "Compile each target as one unit" ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)

find_program(VEXA_CCACHE ccache)
if(VEXA_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VEXA_CCACHE})
endif()

# Libraries built from the same sources share nothing when they meet in one process, and each can
# be unloaded: a unique symbol would pin it.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
if(NOT WIN32)
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-gnu-unique>)
endif()

# Every build computes the same bits. A 32-bit caller promises only a 4-byte aligned stack.
add_compile_options(-ffp-contract=off)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
endif()

if(WIN32)
  add_link_options(-static)
endif()

if(VEXA_SANITIZERS)
  add_compile_options(-O1 -g1 -fsanitize=${VEXA_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${VEXA_SANITIZERS})
endif()

# Tracing each comparison would slow the pixel loops several times over, and the fuzzers' threads
# have stacks of their own.
if(VEXA_FUZZING)
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp,stack-depth)
endif()

# Every target of the project links this: the include roots and the warnings.
add_library(vexa_options INTERFACE)
target_include_directories(vexa_options INTERFACE ${PROJECT_SOURCE_DIR}
                                                  ${PROJECT_SOURCE_DIR}/include)
target_compile_options(vexa_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Werror
                                              -Wno-missing-field-initializers)
