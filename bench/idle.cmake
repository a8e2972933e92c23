# The idle program's processor time, measured from outside (bench/idle_cpu.sh).
add_executable(bench_idle_album ${CMAKE_CURRENT_LIST_DIR}/idle_album.cpp)
target_link_libraries(bench_idle_album PRIVATE albumora_outline_core)
