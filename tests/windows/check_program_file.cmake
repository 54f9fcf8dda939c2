cmake_minimum_required(VERSION 3.25)
# cmake -DOBJDUMP=... -DPROGRAM=... -P check_program_file.cmake: fails unless
# PROGRAM is a Windows GUI program that needs no DLL beyond Windows' own, so
# that it runs where it is copied, with no console window.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()

if(NOT headers MATCHES "Subsystem[ \t]+00000002")
    message(FATAL_ERROR "${PROGRAM} is not a GUI program")
endif()

# DLLs every Windows has; anything else, such as the compiler's runtime,
# would have to be shipped beside the program.
set(windows_own advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
    ole32.dll oleaut32.dll shell32.dll user32.dll version.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
set(names)
foreach(import IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND names ${name})
    if(NOT name IN_LIST windows_own)
        message(FATAL_ERROR "${PROGRAM} needs ${name}, which is not one of Windows' own DLLs")
    endif()
endforeach()
foreach(needed kernel32.dll user32.dll)
    if(NOT needed IN_LIST names)
        message(FATAL_ERROR "no ${needed} among the imports of ${PROGRAM} (${names}): "
                            "objdump's output was not understood")
    endif()
endforeach()
message(STATUS "${PROGRAM}: a GUI program importing ${names}")
