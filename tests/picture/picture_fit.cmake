albumora_add_test(test_picture_fit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture_fit.cpp LIBS albumora_picture albumora_page_script)
target_include_directories(test_picture_fit PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
