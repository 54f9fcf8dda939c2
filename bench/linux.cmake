# The benchmarks of the native build, which bench/run.sh runs: the switch
# against the bare file work, and the program's start-up against a bare
# FLTK dialog; and, with the Windows build's floor, its start-up under Wine.
find_package(benchmark REQUIRED)

add_executable(switch_bench switch_bench.cpp)
target_link_libraries(switch_bench PRIVATE vantrel_terrain_maker vantrel_core benchmark::benchmark)

# The floor for start-up, linked the same way as the program.
add_executable(bare_dialog bare_dialog.cpp)
target_link_libraries(bare_dialog PRIVATE vantrel_fltk)

add_executable(startup_bench startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE X11::X11)
