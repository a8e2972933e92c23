albumora_add_test(test_resources SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_resources.cpp
                  LIBS albumora_resources Qt6::Gui)
