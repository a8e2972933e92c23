albumora_add_test(test_picture_items
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture_items.cpp ${CMAKE_CURRENT_LIST_DIR}/OutlineNotation.h
    LIBS albumora_outline_core)
