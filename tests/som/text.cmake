# The markup parser is pure and needs nothing but its own object file.
orvane_add_test(markup_test SOURCES markup_test.cpp markup_fuzz_test.cpp LIBS som_text)
