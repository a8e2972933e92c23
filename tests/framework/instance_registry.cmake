albumora_add_test(test_instance_registry DEEP_TEMP_TOO
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_instance_registry.cpp
    LIBS albumora_framework albumora_test_support)
