add_executable(bench_outline ${CMAKE_CURRENT_LIST_DIR}/bench_outline.cpp)
target_link_libraries(bench_outline PRIVATE albumora_outline_core benchmark::benchmark)
