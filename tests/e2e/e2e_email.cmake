albumora_add_test(test_e2e_email NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_email.cpp
    LIBS albumora_app_fixture)
target_compile_definitions(test_e2e_email PRIVATE ALBUMORA_WEB_SITE="${ALBUMORA_WEB_SITE}")
