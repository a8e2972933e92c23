albumora_add_test(test_profile_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_profile_store.cpp LIBS albumora_framework)
