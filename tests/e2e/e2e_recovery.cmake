# Watches the pointer's shape from outside the program: Xlib with the XFixes extension.
find_package(X11 REQUIRED)
albumora_add_test(test_e2e_recovery NEEDS_DISPLAY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_e2e_recovery.cpp
    LIBS Qt6::Widgets X11::X11 X11::Xfixes albumora_e2e_support)
target_compile_definitions(test_e2e_recovery PRIVATE
    ALBUMORA_EXE="$<TARGET_FILE:albumora>"
    ALBUMORA_SAMPLE="${CMAKE_BINARY_DIR}/samples/Sample Album.abm")
add_dependencies(test_e2e_recovery albumora)
