albumora_add_test(test_e2e_edit NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_edit.cpp
    LIBS Qt6::Core albumora_e2e_support)
target_compile_definitions(test_e2e_edit PRIVATE ALBUMORA_EXE="$<TARGET_FILE:albumora>")
add_dependencies(test_e2e_edit albumora)
