albumora_add_test(test_e2e_large_album NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_large_album.cpp
    LIBS Qt6::Core albumora_outline_core albumora_e2e_support)
target_compile_definitions(test_e2e_large_album PRIVATE ALBUMORA_EXE="$<TARGET_FILE:albumora>")
add_dependencies(test_e2e_large_album albumora)
