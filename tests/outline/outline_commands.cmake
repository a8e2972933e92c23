albumora_add_test(test_outline_commands
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outline_commands.cpp
    LIBS albumora_outline albumora_test_support)
