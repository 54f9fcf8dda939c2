# FLTK, and the X11 libraries it builds on, for the FLTK backend. FLTK is
# linked into the program itself, so that it runs on a desktop without FLTK
# installed, unless VANTREL_SHARED_LIBRARIES is ON; the X11 libraries stay
# shared, as every X desktop has them. Defines the target vantrel_fltk, which
# takes the C++ runtime in as the program does (vantrel_runtime).
find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
if(VANTREL_SHARED_LIBRARIES)
    find_library(FLTK_SHARED_LIBRARY NAMES fltk REQUIRED)
    set(fltk ${FLTK_SHARED_LIBRARY})
else()
    find_library(FLTK_STATIC_LIBRARY libfltk.a REQUIRED)
    set(fltk ${FLTK_STATIC_LIBRARY})
    vantrel_component(FLTK "FLTK 1.3, the window toolkit" "LGPL-2.0-or-later WITH FLTK-exception"
                      ${FLTK_STATIC_LIBRARY})
endif()
find_package(X11 REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(Threads REQUIRED)

foreach(part Xrender Xcursor Xfixes Xext Xft Xinerama)
    if(NOT X11_${part}_FOUND)
        message(FATAL_ERROR "FLTK needs lib${part}: install its -dev package")
    endif()
endforeach()

add_library(vantrel_fltk INTERFACE)
# FLTK's headers are not clean under our warnings.
target_include_directories(vantrel_fltk SYSTEM INTERFACE ${FLTK_INCLUDE_DIR})
target_link_libraries(vantrel_fltk INTERFACE
    ${fltk}
    X11::Xrender X11::Xcursor X11::Xfixes X11::Xext X11::Xft X11::Xinerama
    Fontconfig::Fontconfig X11::X11 Threads::Threads ${CMAKE_DL_LIBS} m
    vantrel_runtime)
unset(fltk)

# FLTK's preferences store, replaced by one that keeps no file (see the
# source), in every program that FLTK is linked into. A shared FLTK calls its
# own store from within the library, where no definition of the program's can
# take its place: that build keeps FLTK's store, and with it fltk.prefs.
if(NOT VANTREL_SHARED_LIBRARIES)
    add_library(fltk_empty_preferences OBJECT
        ${PROJECT_SOURCE_DIR}/forms/fltk/empty_preferences.cpp)
    target_include_directories(fltk_empty_preferences SYSTEM PRIVATE ${FLTK_INCLUDE_DIR})
    target_sources(vantrel_fltk INTERFACE $<TARGET_OBJECTS:fltk_empty_preferences>)
endif()
