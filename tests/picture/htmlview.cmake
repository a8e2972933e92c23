albumora_add_test(test_htmlview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_htmlview.cpp LIBS albumora_picture albumora_page_script)
