# Timings of the outline pane over a large outline (a plain program printing its figures).
add_executable(bench_outline_view ${CMAKE_CURRENT_LIST_DIR}/bench_outline_view.cpp)
target_link_libraries(bench_outline_view PRIVATE albumora_outline benchmark::benchmark)
