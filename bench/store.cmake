# One read of one value from a 1 MiB settings store, in fresh processes and call after call.
add_executable(store_read_one ${CMAKE_CURRENT_LIST_DIR}/store_read_one.cpp)
target_link_libraries(store_read_one PRIVATE albumora_framework_core)
add_executable(bench_store ${CMAKE_CURRENT_LIST_DIR}/bench_store.cpp)
target_link_libraries(bench_store PRIVATE albumora_framework_core benchmark::benchmark)
target_compile_definitions(bench_store PRIVATE STORE_READ_ONE="$<TARGET_FILE:store_read_one>")
add_dependencies(bench_store store_read_one)
