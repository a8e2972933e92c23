# One leaf deleted and put back in a fully expanded outline of 1,000,000 items beside the same
# edit on 1,000 items, and Expand All's time and memory (a plain program printing its figures).
add_executable(bench_expanded_edits ${CMAKE_CURRENT_LIST_DIR}/bench_expanded_edits.cpp)
target_link_libraries(bench_expanded_edits PRIVATE albumora_outline albumora_document)
