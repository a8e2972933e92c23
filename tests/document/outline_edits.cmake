albumora_add_test(test_outline_edits
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outline_edits.cpp ${CMAKE_CURRENT_LIST_DIR}/OutlineNotation.h
    LIBS albumora_document)
