# Capture window: hot key to first frame, selection drag repaint, memory over captures.
qarn_add_bench(bench_capture WIDGET_MAIN SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_bench.cpp)
