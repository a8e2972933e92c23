albumora_add_test(test_document
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_document.cpp ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    LIBS albumora_app)
