# Only the floor for the program's start-up, with the program's manifest:
# the native build's benchmarks run it under Wine (bench/run.sh).
get_target_property(VANTREL_MANIFEST_FILE vantrel VANTREL_MANIFEST_FILE)
set(resources ${CMAKE_CURRENT_BINARY_DIR}/bare_window.rc)
configure_file(bare_window.rc.in ${resources} @ONLY)
set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${VANTREL_MANIFEST_FILE})
add_executable(bare_window WIN32 bare_window.cpp ${resources})
target_link_libraries(bare_window PRIVATE gdi32)
