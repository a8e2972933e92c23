# Timings of Import Pictures in the real outline pane (a plain program printing its figures).
add_executable(bench_import_pictures ${CMAKE_CURRENT_LIST_DIR}/bench_import_pictures.cpp)
target_link_libraries(bench_import_pictures PRIVATE albumora_outline benchmark::benchmark)
