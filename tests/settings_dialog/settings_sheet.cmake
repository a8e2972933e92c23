albumora_add_test(test_settings_sheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settings_sheet.cpp
                  LIBS albumora_settings_dialog albumora_test_support)
add_dependencies(test_settings_sheet albumora_help) # F1 opens the help file beside the program
albumora_add_test(test_settings_in_frame
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settings_in_frame.cpp
                  LIBS albumora_app_fixture)
