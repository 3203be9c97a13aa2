# The daemon's two windows and the grey desktop snapshot, run on the test's own thread as
# the worker runs them. The daemon's artwork is linked into each test program.
set(VIGIL_WINDOW_TEST_LIBS vigil_core vigil_images vigil_resources)

orvane_add_test(pre_full_screen_dialog_test
  SOURCES pre_full_screen_dialog_test.cpp dialog_test_script.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS ${VIGIL_WINDOW_TEST_LIBS})

orvane_add_test(desktop_snapshot_test
  SOURCES desktop_snapshot_test.cpp snapshot_test_screen.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS ${VIGIL_WINDOW_TEST_LIBS})

orvane_add_test(full_screen_dialog_test
  SOURCES full_screen_dialog_test.cpp dialog_test_script.cpp snapshot_test_screen.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS ${VIGIL_WINDOW_TEST_LIBS})

# The capture and the rest window when memory runs out; the program replaces the global
# allocation functions. Also on two monitors, the other one at negative x.
orvane_add_test(vigil_allocation_failure_test
  SOURCES allocation_failure_test.cpp dialog_test_script.cpp snapshot_test_screen.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS ${VIGIL_WINDOW_TEST_LIBS})
orvane_add_test(two_monitor_allocation_failure_test
  SOURCES allocation_failure_test.cpp dialog_test_script.cpp snapshot_test_screen.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS ${VIGIL_WINDOW_TEST_LIBS}
  MONITORS dual-primary-right)

# The rest over every monitor, on the two-monitor display in both layouts.
foreach(layout dual-primary-left dual-primary-right)
  orvane_add_test(two_monitor_rest_test_${layout}
    SOURCES two_monitor_rest_test.cpp two_monitor_screen.cpp dialog_test_script.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
    LIBS ${VIGIL_WINDOW_TEST_LIBS}
    MONITORS ${layout})
endforeach()

# The full-screen test on the two-monitor display in both layouts: what counts on the primary,
# on the other monitor, and the shell's desktop and task bars, which never count.
foreach(layout dual-primary-left dual-primary-right)
  orvane_add_test(two_monitor_full_screen_check_test_${layout}
    SOURCES two_monitor_full_screen_check_test.cpp two_monitor_screen.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/stand_in_shell.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
    LIBS vigil_core
    DEPENDS slide_show_program
    MONITORS ${layout})
endforeach()
