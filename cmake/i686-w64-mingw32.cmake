# Cross-builds the 32-bit Windows programs with mingw-w64, which run here
# under Wine in the project's own prefix. How they are linked is the
# platform's (cmake/Platform.cmake): statically, so that they need no DLL
# beyond the ones Windows itself has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VANTREL_MINGW_TRIPLE i686-w64-mingw32)
# The posix thread model: std::thread and std::mutex exist in it with GCC 12,
# so the standard library is complete; winpthreads is linked in statically.
set(CMAKE_C_COMPILER ${VANTREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTREL_MINGW_TRIPLE}-windres)

# Libraries and packages come from the mingw-w64 sysroot only, never from the
# build machine, so a native package (GoogleTest) cannot slip into the link.
set(CMAKE_FIND_ROOT_PATH /usr/${VANTREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine, in the project's own prefix.
get_filename_component(VANTREL_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTREL_WINE_RUN})
