# som_host: the element base, the host (element manager with its tooltip bookkeeping), the
# image buttons and the image element.
add_library(som_host STATIC
  ${CMAKE_CURRENT_LIST_DIR}/som_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_tip_adapter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wnd_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shape.cpp)
if(TARGET som_graphics)
  target_link_libraries(som_host PUBLIC som_graphics)
endif()
target_link_libraries(som_host PUBLIC user32 gdi32 comctl32)
