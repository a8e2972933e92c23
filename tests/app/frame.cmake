albumora_add_test(test_frame
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frame.cpp ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    LIBS albumora_app)
