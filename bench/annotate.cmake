# Annotations: preview moves, commit with its history push, undo/redo, history memory.
qarn_add_bench(bench_annotate WIDGET_MAIN SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/annotate_bench.cpp)
