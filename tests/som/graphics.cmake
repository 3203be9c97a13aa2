# Tests of the bitmaps, the PNG decoder, the blit primitives and the shared fonts.
set(SOM_PNG_FIXTURE ${CMAKE_SOURCE_DIR}/tests/fixtures/png_fixture.cpp)

orvane_add_test(som_bitmap_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_decoder_test.cpp ${CMAKE_CURRENT_LIST_DIR}/bitmap_test.cpp
          ${SOM_PNG_FIXTURE} ${CMAKE_SOURCE_DIR}/tests/fixtures/png_resource_module.cpp
  LIBS som_graphics orvane_png)
# Inputs that once set the PNG header reader and the decoder apart, read from the source tree.
target_compile_definitions(som_bitmap_test PRIVATE
  ORVANE_PARSER_INPUTS_DIR="Z:${CMAKE_SOURCE_DIR}/tests/fixtures/parser_inputs")

orvane_add_test(som_font_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp LIBS som_graphics)

# The robustness run mutates the programs' real artwork, read from the source tree.
orvane_add_test(som_png_fuzz_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_fuzz_test.cpp ${SOM_PNG_FIXTURE}
  LIBS som_graphics orvane_png TIMEOUT 600)
target_compile_definitions(som_png_fuzz_test PRIVATE
  ORVANE_RESOURCES_DIR="Z:${CMAKE_SOURCE_DIR}/resources")

# Each program's image table through the toolkit's own loading path, from the program's built
# resources. The two tables cannot share a test program: each brings its own start-up routine.
include(${CMAKE_SOURCE_DIR}/vigil/images.cmake)
include(${CMAKE_SOURCE_DIR}/viridel/images.cmake)
orvane_add_test(som_vigil_table_bitmap_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vigil_table_bitmap_test.cpp
  LIBS vigil_images DEPENDS OrvaneVigil)
orvane_add_test(som_viridel_table_bitmap_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/viridel_table_bitmap_test.cpp
  LIBS viridel_images DEPENDS OrvaneViridelResources)
