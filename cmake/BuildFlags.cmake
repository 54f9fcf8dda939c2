# The project's own build flags, as interface targets that every target of
# the project's own folders links, so that they reach no code of others built
# alongside (the cross build compiles GoogleTest from source). The flags
# themselves are the platform's (cmake/Platform.cmake).
#   vantrel_warnings   -Wall -Wextra -Wpedantic
#   vantrel_hardening  the platform's definitions, and its hardening of the
#                      code and of the programs
#   vantrel_sanitize   AddressSanitizer and UBSan, with VANTREL_SANITIZE ON,
#                      at their own level of optimization
#   vantrel_runtime    the C++ runtime linked into the program, unless
#                      VANTREL_SHARED_LIBRARIES is ON; every program links it
#                      where the platform says so, else those that link the
#                      backend's libraries do

add_library(vantrel_warnings INTERFACE)
target_compile_options(vantrel_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(vantrel_hardening INTERFACE)
target_compile_definitions(vantrel_hardening INTERFACE ${VANTREL_PLATFORM_DEFINITIONS})
# The sanitizers check more than these flags do, and _FORTIFY_SOURCE's
# checked copies of the C library's calls hide those calls from them.
if(NOT VANTREL_SANITIZE)
    include(CheckCXXCompilerFlag)
    set(hardening ${VANTREL_HARDENING_COMPILE})
    foreach(flag IN LISTS VANTREL_HARDENING_OPTIONAL)
        string(MAKE_C_IDENTIFIER "VANTREL_HAS${flag}" known)
        check_cxx_compiler_flag(${flag} ${known})
        if(${known})
            list(APPEND hardening ${flag})
        endif()
    endforeach()
    # C++ only: the resource compiler takes none of them.
    set(optimized $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    target_compile_options(vantrel_hardening INTERFACE
        "$<$<COMPILE_LANGUAGE:CXX>:${hardening}>"
        "$<$<AND:$<COMPILE_LANGUAGE:CXX>,${optimized}>:${VANTREL_HARDENING_OPTIMIZED}>")
    target_link_options(vantrel_hardening INTERFACE ${VANTREL_HARDENING_LINK})
endif()

add_library(vantrel_sanitize INTERFACE)
if(VANTREL_SANITIZE)
    # Whatever the build type: optimized once (-O1), as the checks of object
    # sizes need the optimizer and more only doubles the compile time, and
    # with line tables only (-g1), all that a report names.
    target_compile_options(vantrel_sanitize INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all -O1 -g1)
    target_link_options(vantrel_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# Target link options, not CMAKE_EXE_LINKER_FLAGS: flags a packager sets
# there add to these and cannot silently take them away.
add_library(vantrel_runtime INTERFACE)
if(NOT VANTREL_SHARED_LIBRARIES AND NOT VANTREL_SANITIZE)
    target_link_options(vantrel_runtime INTERFACE ${VANTREL_STATIC_RUNTIME})
endif()

# Links the flags to every compiled target defined in DIRECTORY and the
# folders below it that are the project's own; called once, after the last
# target.
function(vantrel_link_build_flags directory)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${directory} NORMALIZE own)
    if(NOT own)
        return()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE
                vantrel_warnings vantrel_hardening vantrel_sanitize)
        endif()
        if(type STREQUAL "EXECUTABLE" AND VANTREL_STATIC_RUNTIME_EVERYWHERE)
            target_link_libraries(${target} PRIVATE vantrel_runtime)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        vantrel_link_build_flags(${folder})
    endforeach()
endfunction()
