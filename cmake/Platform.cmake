# The platform this build is for, decided here and nowhere else; every other
# CMake file only reads what this one sets:
#   VANTREL_SYSTEM          the folder of os/ with the system services (linux, windows)
#   VANTREL_BACKEND         the folder of forms/ with the windowing backend (fltk, win32)
#   VANTREL_PACKAGE_FORMAT  the release archive's format (tar.gz, zip)
#   VANTREL_BENCHMARKS      whether bench/ is built
#   VANTREL_BENCH_PROGRAMS  the file, in bench/, that adds the benchmarks and
#                           floors the platform builds
# and, following from them:
#   VANTREL_BACKEND_LIBRARIES  the file that finds the libraries the backend
#                              needs, if it needs any
#   VANTREL_PROGRAM_NAME       the program's file name, less its suffix: it
#                              gives the application its title
#   VANTREL_GUI_PROGRAM        whether the program is made a GUI-subsystem
#                              executable, which opens no console
#   VANTREL_PROGRAM_RESOURCES  the file, in app/, that adds the program's
#                              resources (icon, version, manifest), if any
#   VANTREL_SYSTEM_TESTS       the folder of tests/ with the system's own tests
#   VANTREL_BACKEND_TESTS      the one with the backend's, where they have one
#                              of their own
#   VANTREL_GTEST_SOURCE_DIR   where GoogleTest's sources are, when the tests
#                              build it for a platform other than the build
#                              machine's; empty when its package serves
#   VANTREL_TOOLS_TESTS        the folder of tests/ with the tests of the
#                              scripts that run the tests, in the build for
#                              the machine they run on; empty in a cross build
#   VANTREL_PACKAGE_PLATFORM   the release archive's platform name
#   VANTREL_TEXT_NEWLINES      the line ends of the texts it ships
#   VANTREL_LICENSE_NAME       the licence's file name among them
#   VANTREL_GUIDE              the user guide, in packaging/
#   VANTREL_MANUAL_PAGE        whether the archive and a distribution's
#                              package have a manual page, made from the
#                              program's --help by help2man, which runs it
#   VANTREL_SYSTEM_LIBRARIES   how the libraries the program needs at run time
#                              are read from it: ELF (NEEDED, and the Debian
#                              package that holds each) or PE (Windows' DLLs)
# and the flags of the build (cmake/BuildFlags.cmake turns them into targets):
#   VANTREL_PLATFORM_DEFINITIONS  compile definitions of every own file
#   VANTREL_HARDENING_COMPILE     compile options that harden the own code,
#   VANTREL_HARDENING_OPTIONAL    more of them where the compiler has them,
#   VANTREL_HARDENING_OPTIMIZED   more of them in optimized builds only,
#   VANTREL_HARDENING_LINK        and link options that harden every program
#   VANTREL_STATIC_RUNTIME        link options that put the C++ runtime into a
#                                 program, and the runtime's components
#   VANTREL_RUNTIME_COMPONENTS    (cmake/Components.cmake) that they put in
#   VANTREL_STATIC_RUNTIME_EVERYWHERE  whether every program of the build
#                                 takes it in, or only those that link the
#                                 backend's libraries
# and it refuses VANTREL_SHARED_LIBRARIES where the program must be static.
#
# A new port is one more branch below, plus:
# - a folder under os/, its file services, with its list of sources in
#   os/CMakeLists.txt;
# - a folder under forms/, its backend, whose CMakeLists.txt defines the
#   target vantrel_backend;
# - a folder under tests/ named after the system, and one named after the
#   backend if its tests do not live in the system's;
# - a user guide in packaging/, and the file of its resources in app/ if it
#   has any;
# - the file of its benchmarks in bench/, if it has them.
# Only these folders may hold #if in C++ (tools/lint.sh).

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(system linux)
    set(backend fltk)
    set(backend_libraries ${CMAKE_CURRENT_LIST_DIR}/Fltk.cmake)
    set(program_name vantrel)
    set(gui_program OFF)
    set(program_resources "")
    set(system_tests linux)
    set(backend_tests fltk)
    set(package_format tar.gz)
    set(package_platform linux-x86_64)
    set(newlines UNIX)
    set(license_name LICENSE)
    set(manual_page ON)
    set(system_libraries ELF)
    set(benchmarks ON)
    set(bench_programs linux.cmake)
    set(definitions "")
    # _FORTIFY_SOURCE checks only where the optimizer knows sizes, and
    # glibc warns without optimization; a compiler that defines it already
    # (as some distributions' do) gets this level.
    set(hardening -fstack-protector-strong -fstack-clash-protection -D_GLIBCXX_ASSERTIONS)
    set(hardening_optional -fcf-protection)
    set(hardening_optimized -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    set(hardening_link -Wl,-z,relro,-z,now)
    # The C++ standard library goes in: a program that needs no particular
    # version of it runs on older desktops as well. What it takes from glibc
    # decides the oldest desktop it starts on (glibc 2.34), so two pieces of
    # the compiler's runtime that need newer symbols stay out:
    # - the unwinder of the static libgcc_eh looks frames up with
    #   _dl_find_object (glibc 2.35); the shared libgcc_s, which glibc
    #   itself loads to cancel threads and so every glibc desktop has, is
    #   built for the glibc beside it;
    # - std::random_device (arc4random, glibc 2.36) comes in with the string
    #   code every exception uses; the program never calls it, and dropping
    #   unused sections drops it.
    set(static_runtime -static-libstdc++ -Wl,--gc-sections)
    set(runtime_components gcc_runtime)
    # The tests and benchmarks use the system's shared libraries (Google
    # Benchmark is one), which bring the shared libstdc++ with them.
    set(static_runtime_everywhere OFF)
    set(shared_possible ON)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(system windows)
    set(backend win32)
    set(backend_libraries "")
    # Vantrel.exe: its file name gives the application its title.
    set(program_name Vantrel)
    set(gui_program ON)
    set(program_resources windows/resources.cmake)
    set(system_tests windows)
    # The Win32 backend's tests are in the system's folder.
    set(backend_tests "")
    set(package_format zip)
    set(package_platform win32)
    set(newlines CRLF)
    # A name that a double-click opens, as the other texts'.
    set(license_name LICENSE.txt)
    # Windows has no manual pages, and the build machine cannot run the
    # program to make one.
    set(manual_page OFF)
    set(system_libraries PE)
    # Only the floor of the program's start-up, which the native build's
    # benchmarks run under Wine (bench/run.sh).
    set(benchmarks ON)
    set(bench_programs windows.cmake)
    # Windows Vista's API and no newer, so that none creeps in; and
    # windows.h without the rarely used parts, for every file that includes it.
    set(definitions _WIN32_WINNT=0x0600 WINVER=0x0600 WIN32_LEAN_AND_MEAN)
    set(hardening -fstack-protector-strong)
    set(hardening_optional "")
    set(hardening_optimized "")
    # The stack protector's runtime (libssp) is linked when the link has the
    # flag too. A 32-bit program of GCC's has no SEH handlers (its exceptions
    # are DWARF's), so it says so, and Windows dispatches to none in it.
    # Vista (6.0) is the oldest Windows it runs on, and says so in its header.
    set(hardening_link -fstack-protector-strong
        -Wl,--dynamicbase,--nxcompat,--tsaware,--no-seh
        -Wl,--major-os-version,6,--minor-os-version,0
        -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
        # The header's time is set when the program is packed (pack.sh).
        -Wl,--no-insert-timestamp)
    # Everything static: the programs need no DLL beyond the ones Windows
    # itself has.
    set(static_runtime -static -static-libgcc -static-libstdc++)
    set(runtime_components gcc_runtime mingw_runtime ssp)
    # The tests run in a Wine prefix that has no GCC DLLs either.
    set(static_runtime_everywhere ON)
    set(shared_possible OFF)
    # Resource scripts: the program's icon, version and manifest.
    enable_language(RC)
else()
    message(FATAL_ERROR "Vantrel builds for Linux and Windows, not ${CMAKE_SYSTEM_NAME}")
endif()

# Each platform has one system, one backend and one archive format: they
# follow from the platform, and are no choice of the one who configures.
set(VANTREL_SYSTEM ${system})
set(VANTREL_BACKEND ${backend})
set(VANTREL_PACKAGE_FORMAT ${package_format})
option(VANTREL_BENCHMARKS "Build the benchmarks (bench/)" ${benchmarks})
if(VANTREL_BENCHMARKS AND NOT benchmarks)
    message(FATAL_ERROR "VANTREL_BENCHMARKS is ON; for ${CMAKE_SYSTEM_NAME} it is OFF")
endif()
if(VANTREL_SHARED_LIBRARIES AND NOT shared_possible)
    message(FATAL_ERROR "VANTREL_SHARED_LIBRARIES is ON; for ${CMAKE_SYSTEM_NAME} it is OFF: "
                        "the program is one static executable, with no DLL to ship beside it")
endif()

set(VANTREL_BENCH_PROGRAMS ${bench_programs})
set(VANTREL_BACKEND_LIBRARIES ${backend_libraries})
set(VANTREL_PROGRAM_NAME ${program_name})
set(VANTREL_GUI_PROGRAM ${gui_program})
set(VANTREL_PROGRAM_RESOURCES ${program_resources})
set(VANTREL_SYSTEM_TESTS ${system_tests})
set(VANTREL_BACKEND_TESTS ${backend_tests})
if(CMAKE_CROSSCOMPILING)
    # The packaged GoogleTest libraries are built for this machine; the
    # target system gets its own, built from the packaged sources.
    set(VANTREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
        "GoogleTest sources to build for the target system")
    # The scripts run on the build machine: its native build tests them.
    set(VANTREL_TOOLS_TESTS "")
else()
    set(VANTREL_GTEST_SOURCE_DIR "")
    set(VANTREL_TOOLS_TESTS tools)
endif()
set(VANTREL_PACKAGE_PLATFORM ${package_platform})
set(VANTREL_TEXT_NEWLINES ${newlines})
set(VANTREL_LICENSE_NAME ${license_name})
set(VANTREL_GUIDE USER-GUIDE-${system}.txt)
set(VANTREL_MANUAL_PAGE ${manual_page})
set(VANTREL_SYSTEM_LIBRARIES ${system_libraries})
set(VANTREL_PLATFORM_DEFINITIONS ${definitions})
set(VANTREL_HARDENING_COMPILE ${hardening})
set(VANTREL_HARDENING_OPTIONAL ${hardening_optional})
set(VANTREL_HARDENING_OPTIMIZED ${hardening_optimized})
set(VANTREL_HARDENING_LINK ${hardening_link})
set(VANTREL_STATIC_RUNTIME ${static_runtime})
set(VANTREL_RUNTIME_COMPONENTS ${runtime_components})
set(VANTREL_STATIC_RUNTIME_EVERYWHERE ${static_runtime_everywhere})
foreach(name IN ITEMS system backend backend_libraries program_name gui_program
        program_resources system_tests backend_tests package_format package_platform
        newlines license_name manual_page system_libraries benchmarks bench_programs definitions
        hardening hardening_optional hardening_optimized hardening_link static_runtime
        runtime_components static_runtime_everywhere shared_possible)
    unset(${name})
endforeach()
