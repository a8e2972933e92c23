albumora_add_test(test_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_text.cpp LIBS albumora_framework_core)
