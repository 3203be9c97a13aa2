# The eye-care program's image table and its start-up routine for the shared drawing
# resources. The table's static initialiser runs only when the program links this library.
include_guard(GLOBAL)
add_library(viridel_images STATIC ${CMAKE_CURRENT_LIST_DIR}/image_table.cpp)
target_link_libraries(viridel_images PUBLIC som_graphics)
