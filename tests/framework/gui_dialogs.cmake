albumora_add_test(test_dialogs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogs.cpp LIBS albumora_framework albumora_test_support)
