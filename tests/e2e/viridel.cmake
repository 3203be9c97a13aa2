# The eye-care program end to end: the real OrvaneViridel.exe started, clicked with the real
# pointer and typed at, its window compared in pixels with its element table, its settings
# file, registry values and daemon processes read back.
add_executable(url_recorder WIN32 ${CMAKE_SOURCE_DIR}/tests/fixtures/url_recorder.c)
target_link_libraries(url_recorder PRIVATE shell32)
target_link_options(url_recorder PRIVATE -municode)
set_target_properties(url_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR})

add_executable(sys_colour_probe WIN32 ${CMAKE_SOURCE_DIR}/tests/fixtures/sys_colour_probe.c)
set_target_properties(sys_colour_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR})

set(VIRIDEL_E2E_FIXTURES
  ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_keyboard.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/viridel_program.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/process_windows.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/browser_recorder.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/x_input.cpp)

orvane_add_test(viridel_window_test
  SOURCES viridel_window_test.cpp ${VIRIDEL_E2E_FIXTURES}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/main_window_reference.cpp
  LIBS viridel_core viridel_images orvane_framework orvane_som user32 gdi32 advapi32
  DEPENDS OrvaneViridel OrvaneVigil url_recorder sys_colour_probe
  TIMEOUT 300 DESKTOP)

orvane_add_test(viridel_reminder_test
  SOURCES viridel_reminder_test.cpp ${VIRIDEL_E2E_FIXTURES}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/main_window_reference.cpp
  LIBS viridel_core viridel_images orvane_framework orvane_som user32 gdi32 advapi32
  DEPENDS OrvaneViridel OrvaneVigil OrvaneVigilTestBuild url_recorder sys_colour_probe
  TIMEOUT 300 DESKTOP)

orvane_add_test(viridel_stats_test
  SOURCES viridel_stats_test.cpp ${VIRIDEL_E2E_FIXTURES}
          ${CMAKE_SOURCE_DIR}/tests/fixtures/standin_suite/standin_suite.cpp
  LIBS viridel_core user32 advapi32
  DEPENDS OrvaneViridel OrvaneVigil OrvaneViridelTestBuild OrvaneVigilTestBuild standin_suite sys_colour_probe
  TIMEOUT 300 DESKTOP)

# The same window at the display scales users run (LogPixels 120, 144, 192): its size, its
# shape, its pixels against the reference drawn from the program's pictures for the scale,
# clicks on both switches and on the links, and the settings window typed at.
set(VIRIDEL_SCALED_CASES
  "ViridelWindow.FirstStartShowsBothSwitchesOffCentredInItsShape"
  "ViridelWindow.TheColourSwitchFlipsItsPairTheFileAndTheWindowColour"
  "ViridelWindow.SwitchesTakeEveryClickOfAStillPointer"
  "ViridelWindow.TheSettingsWindowOpensBesideTheClickAndItsValuesReachTheSummary"
  "ViridelWindow.MinimiseAndRestoreKeepTheShapeAndTheLayout"
  "ViridelWindow.APressOnTheBackgroundDragsTheWindowAPressOnAButtonDoesNot"
  "ViridelWindow.TheBooksOpenTheHealthTipsPage"
  "ViridelWindow.MovedToAnotherScaleTheWindowIsLaidOutAgainThere")
list(JOIN VIRIDEL_SCALED_CASES ":" VIRIDEL_SCALED_FILTER)
foreach(dpi 120 144 192)
  orvane_add_sandboxed_test(viridel_window_test_${dpi} DESKTOP SCALE ${dpi} TIMEOUT 300
    COMMAND $<TARGET_FILE:viridel_window_test> --gtest_filter=${VIRIDEL_SCALED_FILTER})
endforeach()
