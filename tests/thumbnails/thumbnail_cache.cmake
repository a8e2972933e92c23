albumora_add_test(test_thumbnail_cache
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_thumbnail_cache.cpp ${CMAKE_CURRENT_LIST_DIR}/TestPictures.h
    LIBS albumora_thumbnails_core PkgConfig::TEST_LIBHEIF)
target_compile_definitions(test_thumbnail_cache PRIVATE ALBUMORA_VERSION="${PROJECT_VERSION}")
