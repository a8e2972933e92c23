albumora_add_test(test_outline_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outline_model.cpp
                  LIBS albumora_outline)
