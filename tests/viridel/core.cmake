orvane_add_test(color_mode_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/color_mode_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/fixtures/settings_file.cpp
  LIBS viridel_core)
orvane_add_test(other_users_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/other_users_test.cpp
  LIBS viridel_core)
orvane_add_test(startup_list_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_list_test.cpp
  LIBS viridel_core)
# Whether only administrators can change a folder or file, from a table of descriptors.
orvane_add_test(administrators_only_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/administrators_only_test.cpp
  LIBS viridel_core)
