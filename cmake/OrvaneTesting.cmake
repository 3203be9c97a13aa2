# GoogleTest for the target, built from Debian's googletest sources, and the helper that
# registers a test program. Tests are registered with plain add_test: discovering them at
# build time would need Wine and a display during the build.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ORVANE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests-bin)

# The Windows path Wine gives a host path (through its Z: drive).
function(orvane_wine_path out path)
  string(REPLACE "/" "\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

orvane_wine_path(ORVANE_WIN_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
orvane_wine_path(ORVANE_WIN_TEST_BIN_DIR "${ORVANE_TEST_BIN_DIR}")

# orvane_add_test(NAME SOURCES files... [LIBS libs...] [DEPENDS targets...] [TIMEOUT s]
#                 [DESKTOP] [MONITORS layout])
# Builds one test program linked with GoogleTest and registers it with ctest. The programs
# find the built executables through ORVANE_BIN_DIR and ORVANE_TEST_BIN_DIR. DESKTOP tests
# run on a display with a window manager, as a user's desktop has (scripts/run-tests.sh).
# MONITORS tests run on a display of two monitors in the given layout (dual-primary-left,
# dual-primary-right: orvane_split_monitors in scripts/wine-env.sh), which they find named
# in ORVANE_MONITORS; they carry the labels "monitors" and "monitors:<layout>".
function(orvane_add_test name)
  cmake_parse_arguments(T "DESKTOP" "TIMEOUT;MONITORS" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORVANE_BIN_DIR=${ORVANE_WIN_BIN_DIR};ORVANE_TEST_BIN_DIR=${ORVANE_WIN_TEST_BIN_DIR}")
  if(T_MONITORS)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ORVANE_MONITORS=${T_MONITORS}")
    set_property(TEST ${name} APPEND PROPERTY LABELS monitors "monitors:${T_MONITORS}")
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_DESKTOP)
    set_property(TEST ${name} APPEND PROPERTY LABELS desktop)
  endif()
endfunction()
