albumora_add_test(test_search_matching SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search_matching.cpp
                  LIBS albumora_search_core)
albumora_add_test(test_search_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search_history.cpp
                  LIBS albumora_search_core)
