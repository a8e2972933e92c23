# The thumbnail sheet in the real program (a plain program printing its figures; see
# bench/thumbnails.sh).
add_executable(bench_thumbnails ${CMAKE_CURRENT_LIST_DIR}/bench_thumbnails.cpp)
target_link_libraries(bench_thumbnails PRIVATE albumora_app)
