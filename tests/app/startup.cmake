albumora_add_test(test_startup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp
    LIBS albumora_app_fixture)
