# The daemon's prompt and rest window, shown by the time-scaled daemon build and clicked
# with the real pointer, the rest window's state read as a screen reader reads it.
orvane_add_test(daemon_windows_test
  SOURCES daemon_windows_test.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/viridel_program.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/process_windows.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/x_input.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/accessible_client.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_keyboard.cpp
          ${CMAKE_SOURCE_DIR}/tests/vigil/snapshot_test_screen.cpp
  LIBS orvane_settings vigil_images som_graphics user32 gdi32 advapi32 ole32 oleaut32 oleacc
  DEPENDS OrvaneVigilTestBuild
  TIMEOUT 180 DESKTOP)

# The prompt and the rest window at the display scales users run: sizes, shapes, pictures
# for the scale, the click on the scaled button, the exercise button at its scaled place.
foreach(dpi 120 144 192)
  orvane_add_sandboxed_test(daemon_windows_test_${dpi} DESKTOP SCALE ${dpi} TIMEOUT 180
    COMMAND $<TARGET_FILE:daemon_windows_test>)
endforeach()

# The daemon's windows and a typing user's keyboard, on the desktop display. The prompt's
# countdown is stretched to forty seconds there, and waited out: one long test, started early.
orvane_add_test(daemon_focus_test
  SOURCES daemon_focus_test.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/viridel_program.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/process_windows.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/x_input.cpp
  LIBS orvane_settings user32 gdi32 advapi32
  DEPENDS OrvaneVigilTestBuild
  TIMEOUT 300 COST 50 DESKTOP)

# The daemon's rest over two monitors, on the desktop display split in both layouts.
foreach(layout dual-primary-left dual-primary-right)
  orvane_add_test(daemon_monitors_test_${layout}
    SOURCES daemon_monitors_test.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
            ${CMAKE_SOURCE_DIR}/tests/fixtures/x_input.cpp
            ${CMAKE_SOURCE_DIR}/tests/vigil/two_monitor_screen.cpp
    LIBS orvane_settings user32 gdi32
    DEPENDS OrvaneVigilTestBuild
    TIMEOUT 240 DESKTOP MONITORS ${layout})
endforeach()

# The time-scaled daemon during a call: call_program.exe as the call program, its use of the
# microphone and the camera written into the record the system keeps of it. Each test an entry
# of its own, side by side.
orvane_add_test(daemon_call_test
  SOURCES daemon_call_test.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_keyboard.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/process_windows.cpp
  LIBS orvane_settings user32 advapi32
  DEPENDS OrvaneVigilTestBuild call_program
  TIMEOUT 240 COST 25 DESKTOP EACH_TEST)
