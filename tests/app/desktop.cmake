albumora_add_test(test_desktop
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_desktop.cpp
    LIBS albumora_app_fixture)
