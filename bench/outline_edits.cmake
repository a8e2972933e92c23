# Timings of the editing commands in the outline pane (a plain program printing its figures).
add_executable(bench_outline_edits ${CMAKE_CURRENT_LIST_DIR}/bench_outline_edits.cpp)
target_link_libraries(bench_outline_edits PRIVATE albumora_outline benchmark::benchmark)
