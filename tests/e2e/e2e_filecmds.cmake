albumora_add_test(test_e2e_filecmds NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_filecmds.cpp
    LIBS albumora_outline_core Qt6::Gui albumora_e2e_support)
target_compile_definitions(test_e2e_filecmds PRIVATE ALBUMORA_EXE="$<TARGET_FILE:albumora>")
add_dependencies(test_e2e_filecmds albumora)
