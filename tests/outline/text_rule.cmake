albumora_add_test(test_text_rule SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_text_rule.cpp
                  LIBS albumora_outline albumora_picture_core)
