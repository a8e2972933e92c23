albumora_add_test(test_outline_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outline_tree.cpp LIBS albumora_outline_core)
albumora_add_test(test_item_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_item_lists.cpp LIBS albumora_outline_core)
