albumora_add_test(test_undo_history
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_undo_history.cpp ${CMAKE_CURRENT_LIST_DIR}/OutlineNotation.h
    LIBS albumora_document)
