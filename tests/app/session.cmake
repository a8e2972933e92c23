albumora_add_test(test_session
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session.cpp ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    LIBS albumora_app)
