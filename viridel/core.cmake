# The eye-care program's behaviour that needs no window of its own: the colour mode and the
# per-user registry writer.
add_library(viridel_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/color_mode.cpp ${CMAKE_CURRENT_LIST_DIR}/user_registry.cpp)
target_link_libraries(viridel_core PUBLIC orvane_settings advapi32 user32)
