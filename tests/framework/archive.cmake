albumora_add_test(test_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_archive.cpp LIBS albumora_framework_core)
