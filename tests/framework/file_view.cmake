albumora_add_test(test_file_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_file_view.cpp LIBS albumora_framework_core)
