albumora_add_test(test_e2e_picture_fit NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_picture_fit.cpp
    LIBS albumora_app_fixture)
target_include_directories(test_e2e_picture_fit PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
