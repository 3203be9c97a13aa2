# The markup parser is pure and needs nothing but its own object file.
orvane_add_test(markup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/markup_test.cpp ${CMAKE_CURRENT_LIST_DIR}/markup_fuzz_test.cpp
  LIBS som_text)

# The element against a host stand-in that records its calls, and painting into a DIB.
orvane_add_test(text_wnd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_wnd_test.cpp ${CMAKE_CURRENT_LIST_DIR}/text_wnd_paint_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/text_wnd_fixture.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/call_sequence.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/som_drawing_environment.cpp
  LIBS som_text)

# The element in a real host window, clicked with the real pointer.
orvane_add_test(text_wnd_click_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_wnd_click_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/call_sequence.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/recording_host.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/som_drawing_environment.cpp
  LIBS som_text)
