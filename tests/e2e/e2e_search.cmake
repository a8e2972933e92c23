albumora_add_test(test_e2e_search NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_search.cpp
    LIBS albumora_app_fixture albumora_page_script)
