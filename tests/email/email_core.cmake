albumora_add_test(test_email_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_email_core.cpp
                  LIBS albumora_email_core)
target_compile_definitions(test_email_core PRIVATE ALBUMORA_WEB_SITE="${ALBUMORA_WEB_SITE}")
