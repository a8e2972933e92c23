albumora_add_test(test_instance_registry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_instance_registry.cpp ${CMAKE_CURRENT_LIST_DIR}/InstanceFixture.h
    LIBS albumora_framework)
