# Capture additions: pointer moves with the loupe and with the window highlight,
# the window list, hot key to the capture with and without the window list.
qarn_add_bench(bench_capture_extras WIDGET_MAIN SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_extras_bench.cpp)
