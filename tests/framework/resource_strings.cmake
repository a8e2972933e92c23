albumora_add_test(test_resource_strings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_resource_strings.cpp
                  LIBS albumora_framework_core)
