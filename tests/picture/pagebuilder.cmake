albumora_add_test(test_pagebuilder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pagebuilder.cpp LIBS albumora_picture_core)
