# The software by others that goes into the program, for its notices and its
# bill of materials (packaging/). Whatever links a piece of it in says so
# where it links it:
#   vantrel_component(NAME NOTICE LICENCE FILE...)
# NAME is the component's name, NOTICE the title of the notices' section
# that holds its licence (components that share a title share the section),
# LICENCE an SPDX licence expression and the FILEs what it is linked from.
# The global property VANTREL_COMPONENTS lists the names in order, and
# VANTREL_COMPONENT_<NAME>_NOTICE, _LICENCE and _FILES hold the rest.
function(vantrel_component name notice licence)
    set_property(GLOBAL APPEND PROPERTY VANTREL_COMPONENTS ${name})
    set_property(GLOBAL PROPERTY VANTREL_COMPONENT_${name}_NOTICE "${notice}")
    set_property(GLOBAL PROPERTY VANTREL_COMPONENT_${name}_LICENCE "${licence}")
    set_property(GLOBAL PROPERTY VANTREL_COMPONENT_${name}_FILES ${ARGN})
endfunction()

# Where the compiler takes a runtime library from.
function(vantrel_runtime_file out name)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} ${path} PARENT_SCOPE)
endfunction()

# The compiler's runtime that the platform's programs contain
# (VANTREL_RUNTIME_COMPONENTS): libgcc always, as every program of GCC's
# links part of it statically; the rest unless VANTREL_SHARED_LIBRARIES is ON.
function(vantrel_runtime_components)
    set(gcc_exception "GPL-3.0-or-later WITH GCC-exception-3.1")
    set(gcc_parts libgcc)
    if(NOT VANTREL_SHARED_LIBRARIES)
        set(gcc_parts libstdc++ libgcc)
        if(ssp IN_LIST VANTREL_RUNTIME_COMPONENTS)
            list(APPEND gcc_parts libssp)
        endif()
    endif()
    list(JOIN gcc_parts ", " gcc_names)
    set(gcc_notice "The GCC runtime libraries (${gcc_names})")
    foreach(part IN LISTS gcc_parts)
        set(files)
        foreach(file IN ITEMS ${part}.a ${part}_nonshared.a)
            vantrel_runtime_file(path ${file})
            # The compiler names a file it has not as it was asked.
            if(IS_ABSOLUTE "${path}")
                list(APPEND files ${path})
            endif()
        endforeach()
        vantrel_component(${part} "${gcc_notice}" "${gcc_exception}" ${files})
    endforeach()
    if(mingw_runtime IN_LIST VANTREL_RUNTIME_COMPONENTS)
        set(mingw_notice "The mingw-w64 runtime and winpthreads")
        vantrel_runtime_file(crt libmingw32.a)
        vantrel_runtime_file(mingwex libmingwex.a)
        vantrel_runtime_file(winpthreads libwinpthread.a)
        # The licence of the package as a whole; the notices hold those of
        # single files besides.
        vantrel_component(mingw-w64-runtime "${mingw_notice}" ZPL-2.1 ${crt} ${mingwex})
        vantrel_component(winpthreads "${mingw_notice}" MIT ${winpthreads})
    endif()
endfunction()
