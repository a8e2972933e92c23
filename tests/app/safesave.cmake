albumora_add_test(test_safe_save
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_safesave.cpp ${CMAKE_CURRENT_LIST_DIR}/AppFixture.h
    LIBS albumora_app)
