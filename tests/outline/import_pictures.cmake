albumora_add_test(test_import_pictures
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_import_pictures.cpp
    LIBS albumora_outline albumora_test_support)
