albumora_add_test(test_e2e_walk NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_walk.cpp
    LIBS albumora_app albumora_page_script)
target_compile_definitions(test_e2e_walk PRIVATE
    ALBUMORA_SAMPLE="${CMAKE_BINARY_DIR}/samples/Sample Album.abm")
