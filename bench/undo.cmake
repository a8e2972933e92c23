# Timings and memory of Undo and Redo on a 1,000,000-item album (a plain program printing its
# figures).
add_executable(bench_undo ${CMAKE_CURRENT_LIST_DIR}/bench_undo.cpp)
target_link_libraries(bench_undo PRIVATE albumora_outline albumora_document benchmark::benchmark)
