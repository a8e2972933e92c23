albumora_add_test(test_startup
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    LIBS albumora_app)
