albumora_add_test(test_slideshow_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_slideshow_dialog.cpp
                  LIBS albumora_slideshow albumora_test_support albumora_page_script)
