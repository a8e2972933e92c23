albumora_add_test(test_session
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session.cpp
    LIBS albumora_app_fixture)
