cmake_minimum_required(VERSION 3.25)
# cmake -DCOMPONENTS=FILE -DPROGRAM=NAME -DNEWLINES=UNIX|CRLF -DOUTPUT=FILE
#       [-DVANTREL_DPKG_QUERY=...] -P notices.cmake
# Writes THIRD-PARTY-NOTICES.txt: for each piece of others' software linked
# into the program (COMPONENTS, written by packaging/CMakeLists.txt), a
# numbered section with the licence text that Debian ships with the packages
# the linked files came from, found by asking dpkg which packages hold them.
# A file no package holds stops it, so the notices never leave out what the
# program contains.
include(${CMAKE_CURRENT_LIST_DIR}/Debian.cmake)
include(${COMPONENTS})

# The sections in the order of their components, each once.
set(titles)
foreach(component IN LISTS VANTREL_COMPONENTS)
    list(APPEND titles "${VANTREL_COMPONENT_${component}_NOTICE}")
endforeach()
list(REMOVE_DUPLICATES titles)

string(REPEAT "=" 72 rule)
set(contents)
set(sections)
set(number 0)
foreach(title IN LISTS titles)
    set(packages)
    set(copyrights)
    foreach(component IN LISTS VANTREL_COMPONENTS)
        if(NOT VANTREL_COMPONENT_${component}_NOTICE STREQUAL title)
            continue()
        endif()
        foreach(file IN LISTS VANTREL_COMPONENT_${component}_FILES)
            vantrel_need_debian_package(${file} debian)
            list(APPEND packages "${debian_package} ${debian_version}")
            list(APPEND copyrights ${debian_copyright})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(REMOVE_DUPLICATES copyrights)
    math(EXPR number "${number} + 1")
    list(APPEND contents "${number}. ${title}")
    list(JOIN packages ", " package_list)
    string(APPEND sections "\n\n${rule}\n${number}. ${title}\n${rule}\n\n"
        "Debian packages: ${package_list}\nTheir licence text, as Debian ships it:\n")
    foreach(copyright IN LISTS copyrights)
        file(READ ${copyright} licence)
        string(APPEND sections "\n${licence}")
    endforeach()
endforeach()

list(JOIN contents "\n  " contents)
string(CONCAT text "Software by others in ${PROGRAM}\n\n"
    "${PROGRAM} contains the following software by others, each under its own\n"
    "licence, whose text follows:\n\n  ${contents}${sections}")
if(NEWLINES STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUTPUT} "${text}")
