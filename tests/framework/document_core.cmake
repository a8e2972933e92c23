albumora_add_test(test_document_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_document_core.cpp
                  LIBS albumora_framework_core)
