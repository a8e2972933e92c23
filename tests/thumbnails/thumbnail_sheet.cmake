albumora_add_test(test_thumbnail_sheet
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_thumbnail_sheet.cpp ${CMAKE_CURRENT_LIST_DIR}/TestPictures.h
    LIBS albumora_app_fixture albumora_thumbnails PkgConfig::TEST_LIBHEIF)
