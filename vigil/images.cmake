# The daemon's image table and its start-up routine for the shared drawing resources. The
# table's static initialiser runs only when the program links this library.
include_guard(GLOBAL)
add_library(vigil_images STATIC ${CMAKE_CURRENT_LIST_DIR}/image_table.cpp)
target_link_libraries(vigil_images PUBLIC som_graphics)
