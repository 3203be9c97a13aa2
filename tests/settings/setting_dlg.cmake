# The settings window, built once for each program with that program's images and
# resources; both run the same cases.
include(${CMAKE_SOURCE_DIR}/vigil/images.cmake)
include(${CMAKE_SOURCE_DIR}/viridel/images.cmake)
set(SETTING_DLG_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setting_dlg_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/call_sequence.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_keyboard.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp)

orvane_add_test(setting_dlg_vigil_test
  SOURCES ${SETTING_DLG_TEST_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/setting_dlg_vigil_flavour.cpp
  LIBS orvane_setting_dlg vigil_images vigil_resources)

orvane_add_test(setting_dlg_viridel_test
  SOURCES ${SETTING_DLG_TEST_SOURCES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/setting_dlg_viridel_flavour.cpp
  LIBS orvane_setting_dlg viridel_images viridel_resources)
