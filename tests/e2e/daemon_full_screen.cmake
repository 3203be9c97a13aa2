# The daemon's full-screen rule with what a user leaves on a second monitor, on the display
# split in both layouts. The display is bare: a window manager draws the caption of a window
# it manages, so a maximised window would not lie under the monitor's top test points as it
# does on Windows, and it would move a desktop spanning both monitors onto one.
foreach(layout dual-primary-left dual-primary-right)
  orvane_add_test(daemon_second_monitor_test_${layout}
    SOURCES daemon_second_monitor_test.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/process_windows.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/stand_in_shell.cpp
            ${CMAKE_SOURCE_DIR}/tests/vigil/two_monitor_screen.cpp
    LIBS orvane_settings user32 gdi32
    DEPENDS OrvaneVigilTestBuild slide_show_program
    TIMEOUT 240 MONITORS ${layout})
endforeach()
