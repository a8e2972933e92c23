albumora_add_test(test_child_signals SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_child_signals.cpp LIBS albumora_framework)
