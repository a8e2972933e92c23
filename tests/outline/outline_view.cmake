albumora_add_test(test_outline_view SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outline_view.cpp
                  LIBS albumora_outline)
