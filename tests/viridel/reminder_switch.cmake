# The reminder switch's steps and the main window, in the test's own process.
orvane_add_test(viridel_reminder_switch_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reminder_switch_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/program_launcher.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/viridel_program.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/process_windows.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/browser_recorder.cpp
  LIBS viridel_program viridel_images viridel_resources
  DEPENDS OrvaneVigil url_recorder companion_sample_lib)

orvane_add_test(viridel_main_wnd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_wnd_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS viridel_program viridel_images viridel_resources)
# The pictures the first paint decodes, at the scales users run.
foreach(dpi 144 192)
  orvane_add_sandboxed_test(viridel_main_wnd_test_${dpi} SCALE ${dpi}
    COMMAND $<TARGET_FILE:viridel_main_wnd_test> --gtest_filter=MainWindowPictures.*)
endforeach()
# Both carry the digest of the product daemon, as the program does.
orvane_daemon_digest(viridel_reminder_switch_test OrvaneVigil)
orvane_daemon_digest(viridel_main_wnd_test OrvaneVigil)

# Opening web pages, with the recording browser.
orvane_add_test(viridel_web_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_page_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/browser_recorder.cpp
  LIBS viridel_program
  DEPENDS url_recorder)
