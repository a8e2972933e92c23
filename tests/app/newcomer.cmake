albumora_add_test(test_newcomer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_newcomer.cpp ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    LIBS albumora_app
    NEEDS_DISPLAY)
