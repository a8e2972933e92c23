albumora_add_test(test_tempfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tempfile.cpp LIBS albumora_framework_core)
