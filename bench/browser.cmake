# Pop-up windows: time to a shown, loaded pop-up, and the main process's memory
# across many pop-ups. Needs an X display (scripts/with-desktop.sh).
find_package(Qt6 REQUIRED COMPONENTS Network)
qarn_add_bench(bench_browser SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/browser_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/browser/TestHttpServer.cpp)
target_include_directories(bench_browser PRIVATE ${CMAKE_SOURCE_DIR}/tests/browser)
target_link_libraries(bench_browser PRIVATE Qt6::Network)
