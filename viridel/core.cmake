# The eye-care program's behaviour that needs no window of its own: the colour mode, the
# per-user registry writer, the companion-file check and the usage statistics.
include(${CMAKE_CURRENT_LIST_DIR}/build_settings.cmake)
add_library(viridel_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/color_mode.cpp ${CMAKE_CURRENT_LIST_DIR}/user_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/companion_file_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/companion_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usage_stats.cpp)
target_include_directories(viridel_core PUBLIC ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(viridel_core PUBLIC orvane_settings advapi32 user32 shlwapi version
  wintrust crypt32 bcrypt)
