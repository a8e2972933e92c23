albumora_add_test(test_session DEEP_TEMP_TOO
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_session.cpp
    LIBS albumora_app_fixture)
