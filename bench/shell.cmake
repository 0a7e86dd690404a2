qarn_add_bench(bench_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_startup_bench.cpp)
target_compile_definitions(bench_startup PRIVATE QARN_BIN="$<TARGET_FILE:qarn>")
add_dependencies(bench_startup qarn)
