enable_testing()

# GoogleTest is built from source, so that it follows the preset's compiler and sanitizers.
set(VEXA_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${VEXA_GOOGLETEST_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${VEXA_GOOGLETEST_DIR}. Install the googletest "
                      "package, set VEXA_GOOGLETEST_DIR, or configure with -DBUILD_TESTING=OFF.")
endif()
set(INSTALL_GTEST OFF CACHE INTERNAL "")
add_subdirectory(${VEXA_GOOGLETEST_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
target_compile_options(gtest PRIVATE -O0)
target_compile_options(gmock PRIVATE -O0)

# vexa_add_host(NAME SOURCES source... [LINK target...] [LOADS library...] [FILES file...])
#
# Builds a program into a folder of its own, run/NAME, beside copies of the libraries that it loads
# and the files that it reads. The engines keep their configuration beside the host executable, so
# programs that shared a folder could not run at the same time.
function(vexa_add_host name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;LOADS;FILES")
  set(folder ${PROJECT_BINARY_DIR}/run/${name})
  foreach(library IN LISTS arg_LOADS)
    set(copy ${folder}/${library}${CMAKE_SHARED_LIBRARY_SUFFIX})
    add_custom_command(OUTPUT ${copy} DEPENDS ${library}
                       COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${library}> ${copy})
    list(APPEND copies ${copy})
  endforeach()
  foreach(file IN LISTS arg_FILES)
    cmake_path(ABSOLUTE_PATH file)
    cmake_path(GET file FILENAME file_name)
    add_custom_command(OUTPUT ${folder}/${file_name} DEPENDS ${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${file} ${folder}/${file_name})
    list(APPEND copies ${folder}/${file_name})
  endforeach()
  add_executable(${name} ${arg_SOURCES} ${copies})
  target_link_libraries(${name} PRIVATE vexa_options ${arg_LINK})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
endfunction()

# vexa_add_test(NAME ...) takes the same arguments, and runs the program as a GoogleTest suite.
function(vexa_add_test name)
  vexa_add_host(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gmock_main)
  # Test code is large and runs once: compile it quickly.
  target_compile_options(${name} PRIVATE -O0)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/run/${name})
endfunction()
