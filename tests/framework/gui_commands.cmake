albumora_add_test(test_command_bars SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_command_bars.cpp LIBS albumora_framework)
