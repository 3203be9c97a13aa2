# The settings window that both programs show, with its number field.
add_library(orvane_setting_dlg STATIC
  ${CMAKE_CURRENT_LIST_DIR}/setting_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_dlg.h
  ${CMAKE_CURRENT_LIST_DIR}/my_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_edit.h
  ${CMAKE_CURRENT_LIST_DIR}/settings_changed.h)
target_link_libraries(orvane_setting_dlg PUBLIC orvane_settings orvane_framework orvane_som)
