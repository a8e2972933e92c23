albumora_add_test(test_search_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search_dialog.cpp
                  LIBS albumora_search albumora_test_support)
target_compile_definitions(test_search_dialog PRIVATE
    ALBUMORA_HELP_SOURCE="${CMAKE_SOURCE_DIR}/docs/help")
albumora_add_test(test_search_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search_results.cpp
                  LIBS albumora_search albumora_test_support)
target_compile_definitions(test_search_results PRIVATE
    ALBUMORA_HELP_SOURCE="${CMAKE_SOURCE_DIR}/docs/help")
