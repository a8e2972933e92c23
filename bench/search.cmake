# The search over a 1,000,000-item outline beside grep (Google Benchmark).
add_executable(bench_search ${CMAKE_CURRENT_LIST_DIR}/bench_search.cpp)
target_link_libraries(bench_search PRIVATE albumora_search_core benchmark::benchmark)
# The search dialogs as the user meets them (a plain program printing its figures).
add_executable(bench_search_dialogs ${CMAKE_CURRENT_LIST_DIR}/bench_search_dialogs.cpp)
target_link_libraries(bench_search_dialogs PRIVATE albumora_search)
