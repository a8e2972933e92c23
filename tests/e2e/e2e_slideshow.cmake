albumora_add_test(test_e2e_slideshow NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_slideshow.cpp
    LIBS albumora_app_fixture)
target_compile_definitions(test_e2e_slideshow PRIVATE
    ALBUMORA_ARTIFACTS="${CMAKE_BINARY_DIR}/test-artifacts")
