cmake_minimum_required(VERSION 3.25)
# cmake -DCOMPONENTS=FILE -DPROGRAM=NAME -DNEWLINES=UNIX|CRLF -DOUTPUT=FILE
#       [-DVANTREL_DPKG_QUERY=...] -P notices.cmake
# Writes THIRD-PARTY-NOTICES.txt: for each piece of others' software linked
# into the program (COMPONENTS, written by packaging/CMakeLists.txt), a
# numbered section with the licence text that Debian ships with the packages
# the linked files came from, found by asking dpkg which packages hold them.
# A file no package holds stops it, so the notices never leave out what the
# program contains. Debian's texts refer to /usr/share/common-licenses for
# the GNU licences, which a user of the program may not have; so the full
# text of each GNU licence that a component is under follows, from that
# folder of the build machine, and a GCC runtime exception must be in the
# section's own texts.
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
set(full_texts)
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
    set(section_texts)
    foreach(copyright IN LISTS copyrights)
        file(READ ${copyright} licence)
        string(APPEND section_texts "\n${licence}")
    endforeach()
    foreach(component IN LISTS VANTREL_COMPONENTS)
        if(NOT VANTREL_COMPONENT_${component}_NOTICE STREQUAL title)
            continue()
        endif()
        set(expression "${VANTREL_COMPONENT_${component}_LICENCE}")
        # LGPL-2.0-or-later is common-licenses/LGPL-2, GPL-3.0-only GPL-3.
        string(REGEX MATCHALL "(L?GPL)-[0-9]\\.[0-9]" gnu "${expression}")
        foreach(licence IN LISTS gnu)
            string(REGEX REPLACE "^(L?GPL-[0-9])\\.0$" "\\1" licence "${licence}")
            list(APPEND full_texts ${licence})
        endforeach()
        if(expression MATCHES "GCC-exception-3\\.1" AND
           NOT section_texts MATCHES "GCC RUNTIME LIBRARY EXCEPTION\n+Version 3\\.1")
            message(FATAL_ERROR "The licence texts of \"${title}\" lack the GCC Runtime Library "
                                "Exception 3.1 that ${component} is under")
        endif()
    endforeach()
    math(EXPR number "${number} + 1")
    list(APPEND contents "${number}. ${title}")
    list(JOIN packages ", " package_list)
    string(APPEND sections "\n\n${rule}\n${number}. ${title}\n${rule}\n\n"
        "Debian packages: ${package_list}\nTheir licence text, as Debian ships it:\n")
    string(APPEND sections "${section_texts}")
endforeach()

list(REMOVE_DUPLICATES full_texts)
foreach(licence IN LISTS full_texts)
    set(path /usr/share/common-licenses/${licence})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "No full text of ${licence}: ${path} is not there")
    endif()
    file(READ ${path} text)
    math(EXPR number "${number} + 1")
    set(title "The full text of the ${licence}, as the sections above refer to it")
    list(APPEND contents "${number}. ${title}")
    string(APPEND sections "\n\n${rule}\n${number}. ${title}\n${rule}\n\n"
        "From ${path} of the Debian system the program was built on:\n\n${text}")
endforeach()

list(JOIN contents "\n  " contents)
string(CONCAT text "Software by others in ${PROGRAM}\n\n"
    "${PROGRAM} contains the following software by others, each under its own\n"
    "licence, whose text follows:\n\n  ${contents}${sections}")
if(NEWLINES STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUTPUT} "${text}")
