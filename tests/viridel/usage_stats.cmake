# The usage statistics against the real registry and files, with the stand-in suite
# libraries. usage_stats_test carries the product's version block; the fresh-process test,
# with none, follows one process's caches from empty.
orvane_add_test(usage_stats_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/usage_stats_test.cpp
          ${VIRIDEL_TEST_BUILD_TRUST}
          ${CMAKE_CURRENT_LIST_DIR}/usage_stats_test.rc
          ${CMAKE_SOURCE_DIR}/tests/fixtures/standin_suite/standin_suite.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
  LIBS viridel_core
  DEPENDS standin_suite suite_folder_probe)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/usage_stats_test.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/resources/orvane_version.h;${CMAKE_SOURCE_DIR}/resources/version_block.rc")

orvane_add_test(usage_stats_fresh_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/usage_stats_fresh_process_test.cpp
          ${VIRIDEL_TEST_BUILD_TRUST}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/standin_suite/standin_suite.cpp
  LIBS viridel_core
  DEPENDS standin_suite)

# The same statistics in a core that trusts one signer, the stand-ins' certificate.
orvane_viridel_core(viridel_core_pinned "${ORVANE_TEST_SIGNER_standin}")
orvane_add_test(usage_stats_pinned_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/usage_stats_pinned_test.cpp
          ${VIRIDEL_TEST_BUILD_TRUST}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/standin_suite/standin_suite.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/windows_trust.cpp
  LIBS viridel_core_pinned
  DEPENDS standin_suite)

# Loading a suite library: its imports from beside it, what loads after the check, the
# systems without the restricted search, and signatures whose certificate ran out.
orvane_add_test(suite_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/suite_library_test.cpp
          ${VIRIDEL_TEST_BUILD_TRUST}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/standin_suite/standin_suite.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/unix_command.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/windows_trust.cpp
  LIBS viridel_core
  DEPENDS standin_suite)
