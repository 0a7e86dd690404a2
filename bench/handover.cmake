# Capture exits: "复制退出" to the capture gone, and the whole hand-over to the
# view link on the clipboard against the demo's FTP server.
qarn_add_bench(bench_handover SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/handover_bench.cpp)
target_compile_definitions(bench_handover PRIVATE QARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
