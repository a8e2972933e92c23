albumora_add_test(test_e2e_sessions NEEDS_DISPLAY DEEP_TEMP_TOO
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_sessions.cpp
    LIBS albumora_framework albumora_test_support albumora_e2e_support)
target_compile_definitions(test_e2e_sessions PRIVATE
    ALBUMORA_EXE="$<TARGET_FILE:albumora>"
    ALBUMORA_SAMPLE="${CMAKE_BINARY_DIR}/samples/Sample Album.abm")
add_dependencies(test_e2e_sessions albumora)
