# Down key and the slide show's Next to a camera picture painted fitted, in the real program.
add_executable(bench_picture_step ${CMAKE_CURRENT_LIST_DIR}/bench_picture_step.cpp)
target_link_libraries(bench_picture_step PRIVATE albumora_app Qt6::Test)
