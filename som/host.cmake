# som_host: the element base, the host (element manager with its tooltip bookkeeping, its
# keyboard focus and its accessible object), the image buttons and the image element.
add_library(som_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/som_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_tip_adapter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wnd_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wnd_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paint_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard_focus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessible.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shape.cpp)
target_link_libraries(som_host PUBLIC som_graphics)
target_link_libraries(som_host PUBLIC user32 gdi32 comctl32 oleacc ole32 oleaut32 uuid)
