# som_text: the markup parser and the markup text element.
add_library(som_text STATIC markup.cpp markup.h text_wnd.cpp text_wnd.h)
target_link_libraries(som_text PUBLIC shell32 gdi32 user32)
target_link_libraries(som_text PUBLIC som_host som_graphics)
