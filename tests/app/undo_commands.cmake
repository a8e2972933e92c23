albumora_add_test(test_undo_commands
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_undo_commands.cpp
    LIBS albumora_app_fixture)
