# FLTK linked into the program itself, so that it runs on a desktop without
# FLTK installed; the X11 libraries it builds on stay shared, as every X
# desktop has them. Defines the target fltk_static.
find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(FLTK_STATIC_LIBRARY libfltk.a REQUIRED)
find_package(X11 REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(Threads REQUIRED)

foreach(part Xrender Xcursor Xfixes Xext Xft Xinerama)
    if(NOT X11_${part}_FOUND)
        message(FATAL_ERROR "FLTK needs lib${part}: install its -dev package")
    endif()
endforeach()

add_library(fltk_static INTERFACE)
# FLTK's headers are not clean under our warnings.
target_include_directories(fltk_static SYSTEM INTERFACE ${FLTK_INCLUDE_DIR})
target_link_libraries(fltk_static INTERFACE
    ${FLTK_STATIC_LIBRARY}
    X11::Xrender X11::Xcursor X11::Xfixes X11::Xext X11::Xft X11::Xinerama
    Fontconfig::Fontconfig X11::X11 Threads::Threads ${CMAKE_DL_LIBS} m)
# The C++ standard library goes in too: a program that needs no particular
# version of it runs on older desktops as well. What it takes from glibc
# decides the oldest desktop it starts on (glibc 2.34), so two pieces of the
# compiler's runtime that need newer symbols stay out:
# - the unwinder of the static libgcc_eh looks frames up with
#   _dl_find_object (glibc 2.35); the shared libgcc_s, which glibc itself
#   loads to cancel threads and so every glibc desktop has, is built for the
#   glibc beside it;
# - std::random_device (arc4random, glibc 2.36) comes in with the string
#   code every exception uses; the program never calls it, and dropping
#   unused sections drops it.
target_link_options(fltk_static INTERFACE -static-libstdc++ -Wl,--gc-sections)

# FLTK's preferences store, replaced by one that keeps no file (see the
# source), in every program that FLTK is linked into.
add_library(fltk_empty_preferences OBJECT ${PROJECT_SOURCE_DIR}/forms/fltk/empty_preferences.cpp)
target_include_directories(fltk_empty_preferences SYSTEM PRIVATE ${FLTK_INCLUDE_DIR})
target_sources(fltk_static INTERFACE $<TARGET_OBJECTS:fltk_empty_preferences>)
