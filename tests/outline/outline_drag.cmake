albumora_add_test(test_outline_drag
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outline_drag.cpp
    LIBS albumora_outline albumora_test_support)
