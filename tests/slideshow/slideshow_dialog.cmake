albumora_add_test(test_slideshow_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_slideshow_dialog.cpp
                  LIBS albumora_slideshow albumora_test_support albumora_page_script)
target_include_directories(test_slideshow_dialog PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
albumora_add_test(test_picture_availability
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture_availability.cpp
                  LIBS albumora_slideshow albumora_email)
