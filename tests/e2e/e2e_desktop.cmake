albumora_add_test(test_e2e_desktop NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_desktop.cpp
    LIBS Qt6::Widgets albumora_e2e_support)
target_compile_definitions(test_e2e_desktop PRIVATE ALBUMORA_EXE="$<TARGET_FILE:albumora>")
add_dependencies(test_e2e_desktop albumora)
