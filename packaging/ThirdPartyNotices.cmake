# The THIRD-PARTY-NOTICES.txt of a release archive: for each piece of
# others' software linked into the program, the licence text that Debian
# ships with the package the linked files came from, found by asking dpkg
# which package holds them. A file no package holds stops the build, so the
# notices never leave out what the program contains.

# Adds to the notices in the variable notices_var a numbered section: its title, the
# packages holding the files, and each distinct copyright file of theirs.
function(vantrel_notice notices_var title)
    set(packages)
    set(copyrights)
    foreach(file IN LISTS ARGN)
        file(REAL_PATH ${file} real)
        execute_process(COMMAND dpkg-query --search ${real}
            OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "No Debian package holds ${real} (${title}): its licence is unknown")
        endif()
        # "package:architecture: path"
        string(REGEX REPLACE "[:,].*" "" package "${owner}")
        execute_process(COMMAND dpkg-query --show --showformat=\${Version} ${package}
            OUTPUT_VARIABLE version)
        list(APPEND packages "${package} ${version}")
        file(REAL_PATH /usr/share/doc/${package}/copyright copyright)
        list(APPEND copyrights ${copyright})
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(REMOVE_DUPLICATES copyrights)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${copyrights})

    set(titles ${${notices_var}_titles})
    list(LENGTH titles number)
    math(EXPR number "${number} + 1")
    list(APPEND titles "${number}. ${title}")
    list(JOIN packages ", " package_list)
    string(REPEAT "=" 72 rule)
    string(CONCAT text "${${notices_var}}\n\n${rule}\n${number}. ${title}\n${rule}\n\n"
        "Debian packages: ${package_list}\nTheir licence text, as Debian ships it:\n")
    foreach(copyright IN LISTS copyrights)
        file(READ ${copyright} licence)
        string(APPEND text "\n${licence}")
    endforeach()
    set(${notices_var} "${text}" PARENT_SCOPE)
    set(${notices_var}_titles "${titles}" PARENT_SCOPE)
endfunction()

# Writes the notices of the variable notices_var to output, with the given line ends (UNIX or CRLF), and
# only when their text changes, so that the archive is packed again only then.
function(vantrel_write_notices output program newlines notices_var)
    list(JOIN ${notices_var}_titles "\n  " contents)
    string(CONCAT text "Software by others in ${program}\n\n"
        "${program} contains the following software by others, each under its own\n"
        "licence, whose text follows:\n\n  ${contents}${${notices_var}}")
    if(newlines STREQUAL "CRLF")
        string(REPLACE "\n" "\r\n" text "${text}")
    endif()
    file(WRITE ${output}.new "${text}")
    file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
    file(REMOVE ${output}.new)
endfunction()
