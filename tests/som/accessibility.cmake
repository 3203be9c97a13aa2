# The host's accessible object, read as a screen reader reads it, and its keyboard focus,
# driven with the real keyboard.
set(SOM_ACCESSIBILITY_FIXTURES
  ${SOM_HOST_FIXTURES}
  ${CMAKE_SOURCE_DIR}/tests/fixtures/strip_image.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/accessible_client.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/win_event_log.cpp)

orvane_add_test(som_accessible_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/accessible_test.cpp ${SOM_ACCESSIBILITY_FIXTURES}
  LIBS som_text som_host ole32 oleaut32 oleacc)

orvane_add_test(som_keyboard_focus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyboard_focus_test.cpp ${SOM_ACCESSIBILITY_FIXTURES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/real_keyboard.cpp
    ${CMAKE_SOURCE_DIR}/tests/vigil/dialog_test_script.cpp
  LIBS orvane_framework som_text som_host ole32 oleaut32 oleacc)
