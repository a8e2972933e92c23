albumora_add_test(test_picture_file_ops SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture_file_ops.cpp
                  LIBS albumora_picture_files)
albumora_add_test(test_picture_file_commands
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_picture_file_commands.cpp
                  LIBS albumora_outline albumora_test_support)
