# Picture bag, Base64 encoder and image file writer.
qarn_add_bench(bench_output SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/output_bench.cpp)
