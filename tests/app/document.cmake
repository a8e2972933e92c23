albumora_add_test(test_document
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_document.cpp
    LIBS albumora_app_fixture)
