# The eye-care program's image table and its start-up routine for the shared drawing
# resources. The table's static initialiser runs in every program that links this library
# (an object library, so the linker cannot drop the initialiser).
include_guard(GLOBAL)
# The start-up step marks (viridel/startup_steps.h) live beside it, since the table's
# initialiser is the first of the program's steps.
add_library(viridel_startup_steps STATIC ${CMAKE_CURRENT_LIST_DIR}/startup_steps.cpp)
add_library(viridel_images OBJECT ${CMAKE_CURRENT_LIST_DIR}/image_table.cpp)
target_link_libraries(viridel_images PUBLIC som_graphics viridel_startup_steps)
