albumora_add_test(test_safe_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_safesave.cpp
    LIBS albumora_app_fixture)
