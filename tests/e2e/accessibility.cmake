# Both programs for a user without a mouse: their windows read through the accessible
# objects across processes as a screen reader reads them, and worked with real key presses.
set(E2E_ACCESSIBILITY_FIXTURES
  ${CMAKE_SOURCE_DIR}/tests/fixtures/accessible_client.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/win_event_log.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_keyboard.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/viridel_program.cpp)

orvane_add_test(viridel_accessibility_test
  SOURCES viridel_accessibility_test.cpp ${E2E_ACCESSIBILITY_FIXTURES}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/main_window_reference.cpp
  LIBS viridel_core viridel_images orvane_framework orvane_som user32 gdi32 advapi32 ole32
       oleaut32 oleacc
  DEPENDS OrvaneViridel OrvaneVigil sys_colour_probe
  TIMEOUT 300 DESKTOP)

orvane_add_test(daemon_accessibility_test
  SOURCES daemon_accessibility_test.cpp ${E2E_ACCESSIBILITY_FIXTURES}
  LIBS orvane_settings user32 gdi32 advapi32 ole32 oleaut32 oleacc
  DEPENDS OrvaneVigilTestBuild
  TIMEOUT 180 DESKTOP)
