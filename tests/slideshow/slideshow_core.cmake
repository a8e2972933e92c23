albumora_add_test(test_slideshow_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_slideshow_core.cpp
                  LIBS albumora_slideshow_core)
