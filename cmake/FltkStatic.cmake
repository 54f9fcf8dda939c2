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
# The C++ runtime goes in too: a program that needs no particular version of
# it runs on older desktops as well, and loads only the parts it uses.
target_link_options(fltk_static INTERFACE -static-libstdc++ -static-libgcc)
