# Watches the pointer's shape and grab from outside the program: Xlib with the XFixes extension.
find_package(X11 QUIET)
if(X11_FOUND AND X11_Xfixes_FOUND)
    albumora_add_test(test_e2e_import_drag NEEDS_DISPLAY
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_import_drag.cpp
        LIBS Qt6::Widgets X11::X11 X11::Xfixes albumora_e2e_support)
    target_compile_definitions(test_e2e_import_drag PRIVATE
        ALBUMORA_EXE="$<TARGET_FILE:albumora>"
        ALBUMORA_DRAG_CURSOR="${CMAKE_SOURCE_DIR}/src/resources/cursors/163.png")
    add_dependencies(test_e2e_import_drag albumora)
else()
    message(STATUS "test_e2e_import_drag skipped: it needs Xlib and XFixes (libx11-dev, libxfixes-dev)")
endif()
