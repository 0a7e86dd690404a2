# The client on the desktop, measured from outside: hot key to capture window
# (bench_hotkey_latency, driven by bench/desktop_idle.sh with the idle figures).
find_library(XTST_LIBRARY Xtst REQUIRED)
add_executable(bench_hotkey_latency ${CMAKE_CURRENT_SOURCE_DIR}/hotkey_latency.cpp)
target_link_libraries(bench_hotkey_latency PRIVATE X11::X11 ${XTST_LIBRARY})
