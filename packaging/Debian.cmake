# What Debian's package database says of a file that goes into the program:
# the package that holds it, the package's version and architecture, and its
# copyright file. The configure step asks it whether the notices can be made;
# the scripts that make them and the bill of materials ask it for the rest.
# dpkg-query is VANTREL_DPKG_QUERY, found on the PATH unless given.

# vantrel_debian_package(FILE PREFIX): sets PREFIX_package, PREFIX_version,
# PREFIX_architecture and PREFIX_copyright, or PREFIX_error to why it cannot.
function(vantrel_debian_package file prefix)
    find_program(VANTREL_DPKG_QUERY dpkg-query)
    if(NOT VANTREL_DPKG_QUERY)
        set(${prefix}_error "dpkg-query is not installed" PARENT_SCOPE)
        return()
    endif()
    # With /usr merged, a file has two names and Debian knows one of them.
    file(REAL_PATH ${file} real)
    set(names)
    foreach(name IN ITEMS ${file} ${real})
        list(APPEND names ${name})
        if(name MATCHES "^/usr(/.*)$")
            list(APPEND names ${CMAKE_MATCH_1})
        else()
            list(APPEND names /usr${name})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(package "")
    foreach(name IN LISTS names)
        execute_process(COMMAND ${VANTREL_DPKG_QUERY} --search ${name}
            OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
        # "package:architecture: path", or "package: path"; the first
        # package where several share the file.
        if(status EQUAL 0 AND owner MATCHES "^([^:, ]+)(:[^:, ]+)?[:,]")
            set(package ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
            break()
        endif()
    endforeach()
    if(NOT package)
        set(${prefix}_error "no Debian package holds ${real}" PARENT_SCOPE)
        return()
    endif()
    execute_process(
        COMMAND ${VANTREL_DPKG_QUERY} --show "--showformat=\${Version} \${Architecture}" ${package}
        OUTPUT_VARIABLE shown RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX REPLACE ":.*" "" name ${package})
    set(copyright /usr/share/doc/${name}/copyright)
    if(NOT status EQUAL 0 OR NOT shown MATCHES "^([^ ]+) ([^ ]+)$" OR NOT EXISTS ${copyright})
        set(${prefix}_error "dpkg-query cannot show ${package}, which holds ${real}" PARENT_SCOPE)
        return()
    endif()
    set(${prefix}_package ${name} PARENT_SCOPE)
    set(${prefix}_version ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${prefix}_architecture ${CMAKE_MATCH_2} PARENT_SCOPE)
    file(REAL_PATH ${copyright} copyright)
    set(${prefix}_copyright ${copyright} PARENT_SCOPE)
    set(${prefix}_error "" PARENT_SCOPE)
endfunction()

# Stops a script that needs a package it cannot find, saying what make
# package needs.
function(vantrel_need_debian_package file prefix)
    vantrel_debian_package(${file} found)
    if(found_error)
        message(FATAL_ERROR "The notices and the bill of materials name the Debian package that "
            "each file linked into the program came from, and ${found_error}. make package "
            "needs a Debian system (dpkg) with the packages the program was built from.")
    endif()
    foreach(part IN ITEMS package version architecture copyright)
        set(${prefix}_${part} ${found_${part}} PARENT_SCOPE)
    endforeach()
endfunction()
