albumora_add_test(test_edit_commands
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_edit_commands.cpp
    LIBS albumora_app_fixture)
