# Reads what the user sees from the screen: Xlib.
find_package(X11 QUIET)
if(X11_FOUND)
    albumora_add_test(test_e2e_thumbnails NEEDS_DISPLAY
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_thumbnails.cpp
        LIBS Qt6::Widgets X11::X11 albumora_e2e_support)
    target_compile_definitions(test_e2e_thumbnails PRIVATE
        ALBUMORA_EXE="$<TARGET_FILE:albumora>")
    add_dependencies(test_e2e_thumbnails albumora)
else()
    message(STATUS "test_e2e_thumbnails skipped: it needs Xlib (libx11-dev)")
endif()
