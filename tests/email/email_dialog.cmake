albumora_add_test(test_email_dialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_email_dialog.cpp
                  LIBS albumora_email albumora_test_support)
target_compile_definitions(test_email_dialog PRIVATE ALBUMORA_WEB_SITE="${ALBUMORA_WEB_SITE}")
