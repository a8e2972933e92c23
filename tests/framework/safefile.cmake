albumora_add_test(test_safefile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_safefile.cpp LIBS albumora_framework)
