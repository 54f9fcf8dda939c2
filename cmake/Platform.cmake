# The platform this build is for, decided, cached and checked here and nowhere
# else; every other CMake file only reads what this one sets:
#   VANTREL_SYSTEM          the folder of os/ with the system services (linux, windows)
#   VANTREL_BACKEND         the folder of forms/ with the windowing backend (fltk, win32)
#   VANTREL_PACKAGE_FORMAT  the release archive's format (tar.gz, zip)
#   VANTREL_BENCHMARKS      whether bench/ is built
# and, following from them, the file that finds the libraries the backend
# needs, if it needs any (VANTREL_BACKEND_LIBRARIES), the release archive's
# platform name (VANTREL_PACKAGE_PLATFORM) and the line ends of the text it
# ships (VANTREL_TEXT_NEWLINES).
#
# A new port is one more branch below, plus one folder each under os/
# (its file services), forms/ (its backend, which defines the target
# vantrel_backend) and tests/ (named after the system; the backend's tests may
# have a folder of their own, named after the backend). Only these folders may
# hold #if in C++ (tools/lint.sh).

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(system linux)
    set(backends fltk)
    set(backend_libraries ${CMAKE_CURRENT_LIST_DIR}/FltkStatic.cmake)
    set(package_format tar.gz)
    set(package_platform linux-x86_64)
    set(newlines UNIX)
    set(benchmarks ON)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(system windows)
    set(backends win32)
    set(backend_libraries "")
    set(package_format zip)
    set(package_platform win32)
    set(newlines CRLF)
    # The benchmarks measure with POSIX calls and an X display.
    set(benchmarks OFF)
    # Resource scripts: the program's icon, version and manifest.
    enable_language(RC)
else()
    message(FATAL_ERROR "Vantrel builds for Linux and Windows, not ${CMAKE_SYSTEM_NAME}")
endif()

# A cached choice, offered with its possible values, and refused when it is
# none of them. Left empty, it is the default: build trees configured before
# the choice was cached hold it empty.
function(vantrel_choose variable default doc)
    set(${variable} ${default} CACHE STRING "${doc}")
    if("${${variable}}" STREQUAL "")
        set(${variable} ${default} CACHE STRING "${doc}" FORCE)
    endif()
    set_property(CACHE ${variable} PROPERTY STRINGS ${ARGN})
    if(NOT ${variable} IN_LIST ARGN)
        list(JOIN ARGN ", " choices)
        message(FATAL_ERROR
            "${variable} is \"${${variable}}\"; for ${CMAKE_SYSTEM_NAME} it is one of: ${choices}")
    endif()
endfunction()

list(GET backends 0 default_backend)
vantrel_choose(VANTREL_SYSTEM ${system} "The operating system's services: a folder of os/"
               ${system})
vantrel_choose(VANTREL_BACKEND ${default_backend} "The windowing backend: a folder of forms/"
               ${backends})
vantrel_choose(VANTREL_PACKAGE_FORMAT ${package_format} "The release archive's format"
               ${package_format})
option(VANTREL_BENCHMARKS "Build the benchmarks (bench/)" ${benchmarks})
if(VANTREL_BENCHMARKS AND NOT benchmarks)
    message(FATAL_ERROR "VANTREL_BENCHMARKS is ON; for ${CMAKE_SYSTEM_NAME} it is OFF")
endif()

set(VANTREL_BACKEND_LIBRARIES ${backend_libraries})
set(VANTREL_PACKAGE_PLATFORM ${package_platform})
set(VANTREL_TEXT_NEWLINES ${newlines})
unset(system)
unset(backends)
unset(default_backend)
unset(backend_libraries)
unset(package_format)
unset(package_platform)
unset(newlines)
unset(benchmarks)
