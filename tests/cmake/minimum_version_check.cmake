# cmake -DSOURCE_DIR=<repository> -P minimum_version_check.cmake
# The build asks for the CMake it needs: fails when a build file or script uses a command,
# option or variable that came after the version the top-level CMakeLists.txt names. Each
# row: a regular expression for the feature, then the release that brought it.
cmake_minimum_required(VERSION 3.15)

set(features
  "file\\(COPY_FILE"                3.21
  "ENVIRONMENT_MODIFICATION"        3.22
  "\\$<PATH:"                       3.24
  "(^|[^a-z_])block\\("             3.25
  "cmake_path\\("                   3.20
  "--test-dir"                      3.20
  "file\\((REAL_PATH|CHMOD)"        3.19
  "string\\(JSON"                   3.19
  "cmake_language\\("               3.18
  "file\\(ARCHIVE_"                 3.18
  "CMAKE_CURRENT_FUNCTION_LIST_DIR" 3.17
  "-E rm "                          3.17
  "--no-tests="                     3.17
  "cmake --install"                 3.15
  "target_link_options|add_link_options" 3.13
  "cmake -S "                       3.13
  "CONFIGURE_DEPENDS|add_compile_definitions" 3.12
  "include_guard"                   3.10)

file(STRINGS "${SOURCE_DIR}/CMakeLists.txt" declared REGEX "^cmake_minimum_required")
string(REGEX MATCH "[0-9]+\\.[0-9]+(\\.[0-9]+)?" minimum "${declared}")
if(NOT minimum)
  message(FATAL_ERROR "no cmake_minimum_required in ${SOURCE_DIR}/CMakeLists.txt")
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/*CMakeLists.txt" "${SOURCE_DIR}/*.cmake" "${SOURCE_DIR}/*.sh"
  "${SOURCE_DIR}/Makefile" "${SOURCE_DIR}/.ci/*")
list(FILTER files EXCLUDE REGEX "^build|/build/|^\\.git/|^tests/cmake/minimum_version_check.cmake$")

set(too_new "")
foreach(file ${files})
  file(READ "${SOURCE_DIR}/${file}" text)
  set(rows ${features})
  while(rows)
    list(POP_FRONT rows pattern version)
    if(version VERSION_GREATER minimum AND text MATCHES "${pattern}")
      string(APPEND too_new "\n  ${file}: \"${CMAKE_MATCH_0}\" needs CMake ${version}")
    endif()
  endwhile()
endforeach()
if(too_new)
  message(FATAL_ERROR "The build asks for CMake ${minimum}, but uses:${too_new}")
endif()
list(LENGTH files count)
message(STATUS "${count} build files need no CMake newer than ${minimum}")
