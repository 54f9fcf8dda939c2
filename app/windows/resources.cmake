# Included by app/CMakeLists.txt, in whose folder the program is made: the
# resources of Vantrel.exe, MAINICON made from the same picture as the Linux
# icon (in 16, 24, 32, 48 and 256 pixels), the version of the project, and
# the manifest.

# The icon file is made at build time by a tool of our own, which runs on the
# build machine and so is compiled by its compiler, not the cross compiler.
find_program(VANTREL_HOST_CXX NAMES c++ g++ clang++ REQUIRED
             DOC "The build machine's C++ compiler, for tools the build runs")
set(converter_sources ${PROJECT_SOURCE_DIR}/tools/xpm_to_ico.cpp
                      ${PROJECT_SOURCE_DIR}/tools/icon_file.cpp
                      ${PROJECT_SOURCE_DIR}/tools/png_file.cpp)
set(converter ${CMAKE_CURRENT_BINARY_DIR}/xpm_to_ico)
add_custom_command(OUTPUT ${converter}
    COMMAND ${VANTREL_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Wpedantic
            -o ${converter} ${converter_sources}
    DEPENDS ${converter_sources} ${PROJECT_SOURCE_DIR}/tools/icon_file.h
            ${PROJECT_SOURCE_DIR}/tools/png_file.h ${PROJECT_SOURCE_DIR}/tools/picture.h
    COMMENT "Building xpm_to_ico for the build machine"
    VERBATIM)

set(VANTREL_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/main_icon.ico)
add_custom_command(OUTPUT ${VANTREL_ICON_FILE}
    COMMAND ${converter} ${PROJECT_SOURCE_DIR}/app/main_icon.xpm ${VANTREL_ICON_FILE}
    DEPENDS ${converter} ${PROJECT_SOURCE_DIR}/app/main_icon.xpm
    COMMENT "Making MAINICON from main_icon.xpm"
    VERBATIM)

# A Windows version has four numbers.
set(VANTREL_FILE_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," VANTREL_FILE_VERSION_COMMAS ${VANTREL_FILE_VERSION})
# The copyright line of the licence, the one place that names the holder.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VANTREL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(VANTREL_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/vantrel.manifest)
configure_file(windows/vantrel.manifest.in ${VANTREL_MANIFEST_FILE} @ONLY)
configure_file(windows/vantrel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/vantrel.rc @ONLY)

set(resources ${CMAKE_CURRENT_BINARY_DIR}/vantrel.rc)
set_source_files_properties(${resources} PROPERTIES
    OBJECT_DEPENDS "${VANTREL_ICON_FILE};${VANTREL_MANIFEST_FILE}")
target_sources(vantrel PRIVATE ${resources})

# For tests that need the program's icon and manifest in programs of their own.
set_property(TARGET vantrel PROPERTY VANTREL_ICON_FILE ${VANTREL_ICON_FILE})
set_property(TARGET vantrel PROPERTY VANTREL_MANIFEST_FILE ${VANTREL_MANIFEST_FILE})
