# som_graphics: bitmaps and their PNG decoder, the blit primitives, the shared fonts and the
# process-wide drawing resources (memory DC, paint buffer) that every Som window uses.
add_library(som_graphics STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bitmap_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dpi_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_prefetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/som_image_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/som_resources.cpp)
target_link_libraries(som_graphics PUBLIC gdi32 user32 PRIVATE orvane_png)
