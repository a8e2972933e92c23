albumora_add_test(test_newcomer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_newcomer.cpp
    LIBS albumora_app_fixture albumora_page_script
    NEEDS_DISPLAY)
