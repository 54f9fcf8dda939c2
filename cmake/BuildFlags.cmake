# The project's warnings and sanitizers, as interface targets that every
# target of the project's own folders links, so that they reach no code of
# others built alongside (the cross build compiles GoogleTest from source).
#   vantrel_warnings  -Wall -Wextra -Wpedantic
#   vantrel_sanitize  AddressSanitizer and UBSan, with VANTREL_SANITIZE ON

add_library(vantrel_warnings INTERFACE)
target_compile_options(vantrel_warnings INTERFACE -Wall -Wextra -Wpedantic)

add_library(vantrel_sanitize INTERFACE)
if(VANTREL_SANITIZE)
    target_compile_options(vantrel_sanitize INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(vantrel_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# Links both to every compiled target defined in DIRECTORY and the folders
# below it that are the project's own; called once, after the last target.
function(vantrel_link_build_flags directory)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${directory} NORMALIZE own)
    if(NOT own)
        return()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE vantrel_warnings vantrel_sanitize)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        vantrel_link_build_flags(${folder})
    endforeach()
endfunction()
