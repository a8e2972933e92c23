albumora_add_test(test_e2e_undo NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_undo.cpp
    LIBS albumora_outline_core albumora_e2e_support)
target_compile_definitions(test_e2e_undo PRIVATE
    ALBUMORA_EXE="$<TARGET_FILE:albumora>"
    ALBUMORA_SAMPLE="${CMAKE_BINARY_DIR}/samples/Sample Album.abm")
add_dependencies(test_e2e_undo albumora albumora_sample)
