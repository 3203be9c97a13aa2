# The Som host, its buttons and its image element, under Wine on a real display.
set(SOM_HOST_FIXTURES
  ${CMAKE_SOURCE_DIR}/tests/fixtures/call_sequence.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/logging_wnd.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/recording_host.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/som_drawing_environment.cpp)

orvane_add_test(som_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_dispatch_test.cpp ${SOM_HOST_FIXTURES}
  LIBS som_host)

orvane_add_test(som_host_paint_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_paint_test.cpp ${SOM_HOST_FIXTURES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/strip_image.cpp
  LIBS som_host)

orvane_add_test(som_button_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/button_test.cpp ${SOM_HOST_FIXTURES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/strip_image.cpp
  LIBS som_host)

orvane_add_test(som_image_wnd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_wnd_test.cpp ${SOM_HOST_FIXTURES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/strip_image.cpp
  LIBS som_host)

# A host on the window framework with the daemon's artwork: the way the programs' windows
# are put together.
include(${CMAKE_SOURCE_DIR}/vigil/images.cmake)
orvane_add_test(som_framework_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/framework_host_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/fixtures/real_mouse.cpp
  LIBS orvane_framework som_text som_host vigil_images vigil_resources)

# The paint cache against a full paint made afresh, after every kind of change, and the paint
# check that compares every paint served with one made afresh.
orvane_add_test(som_host_paint_cache_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_paint_cache_test.cpp ${SOM_HOST_FIXTURES}
    ${CMAKE_SOURCE_DIR}/tests/fixtures/strip_image.cpp
    ${CMAKE_SOURCE_DIR}/tests/fixtures/png_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/fixtures/png_resource_module.cpp
  LIBS som_text som_host orvane_png)
