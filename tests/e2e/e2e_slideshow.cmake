albumora_add_test(test_e2e_slideshow NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_slideshow.cpp
    LIBS albumora_app_fixture)
