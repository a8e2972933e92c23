albumora_add_test(test_drives SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drives.cpp LIBS albumora_framework_core)
