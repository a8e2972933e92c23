albumora_add_test(test_frame
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frame.cpp
    LIBS albumora_app_fixture)
