# One table over every dialog of the program, at each device pixel ratio a desktop may use.
albumora_add_test(test_dialog_fit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialog_fit.cpp
                  LIBS albumora_framework)
set_tests_properties(test_dialog_fit PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=1")
foreach(scale 1.5 2)
    string(REPLACE "." "_" suffix ${scale})
    add_test(NAME test_dialog_fit_x${suffix}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/sandbox.sh $<TARGET_FILE:test_dialog_fit>)
    set_tests_properties(test_dialog_fit_x${suffix} PROPERTIES ENVIRONMENT "QT_SCALE_FACTOR=${scale}")
endforeach()
