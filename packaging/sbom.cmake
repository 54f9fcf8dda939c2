cmake_minimum_required(VERSION 3.25)
# The bill of materials of the release archives: an SPDX 2.3 JSON document.
#
# cmake -DMODE=archive -DCOMPONENTS=FILE -DARCHIVE=FILE -DPROGRAM=FILE -DVERSION=VERSION
#       -DPLATFORM=NAME -DSYSTEM_LIBRARIES=ELF|PE -DOBJDUMP=FILE -DLICENSE=FILE
#       -DPART=FILE -DOUTPUT=FILE [-DVANTREL_DPKG_QUERY=...] -P sbom.cmake
#   Describes one archive: the archive; the program in it (PROGRAM, as it is
#   packed), under the MIT licence; each component linked into it statically
#   (COMPONENTS, written by packaging/CMakeLists.txt) with its licence and the
#   Debian package and version it came from; and each library of the system
#   that it needs at run time. Writes PART, from which a document of several
#   archives is made, and OUTPUT, the document of this archive alone.
# cmake -DMODE=document -DPARTS=FILE;... -DFOLDER=FOLDER -P sbom.cmake
#   The document of several archives, from their PARTs, in FOLDER, named
#   after the version: vantrel-VERSION.spdx.json.
#
# The same archives give the same bytes: the document's time is the one
# pack.sh gave the archive's files (the last commit's), and its namespace is
# made of the archives' checksums.
include(${CMAKE_CURRENT_LIST_DIR}/Debian.cmake)

# A JSON string of TEXT.
function(vantrel_json out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# An SPDX identifier: letters, digits, "." and "-" after "SPDXRef-".
function(vantrel_spdx_id out)
    list(JOIN ARGN "-" name)
    string(REGEX REPLACE "[^A-Za-z0-9.-]" "-" name "${name}")
    set(${out} "SPDXRef-${name}" PARENT_SCOPE)
endfunction()

# Appends to the variable packages one package of SPDX's, its fields in a
# fixed order; a field not given is left out.
function(vantrel_package)
    cmake_parse_arguments(PARSE_ARGV 0 arg ""
        "ID;NAME;VERSION;FILE_NAME;SUPPLIER;SHA256;SOURCE_INFO;LICENCE;COPYRIGHT;COMMENT;PURL;PURPOSE"
        "")
    set(lines)
    # Each field: its key, and the argument that gives it.
    foreach(field IN ITEMS SPDXID:ID name:NAME versionInfo:VERSION packageFileName:FILE_NAME
                           supplier:SUPPLIER downloadLocation: filesAnalyzed: checksums:SHA256
                           sourceInfo:SOURCE_INFO licenseConcluded:LICENCE licenseDeclared:LICENCE
                           copyrightText:COPYRIGHT comment:COMMENT externalRefs:PURL
                           primaryPackagePurpose:PURPOSE)
        string(REPLACE ":" ";" field ${field})
        list(GET field 0 key)
        list(LENGTH field length)
        if(length EQUAL 1)
            set(argument "")
        else()
            list(GET field 1 argument)
        endif()
        if(key STREQUAL "downloadLocation")
            set(value "\"NOASSERTION\"")
        elseif(key STREQUAL "filesAnalyzed")
            set(value false)
        elseif(NOT DEFINED arg_${argument})
            continue()
        elseif(key STREQUAL "checksums")
            set(value "[{\"algorithm\": \"SHA256\", \"checksumValue\": \"${arg_SHA256}\"}]")
        elseif(key STREQUAL "externalRefs")
            vantrel_json(purl "${arg_PURL}")
            string(CONCAT value "[{\"referenceCategory\": \"PACKAGE-MANAGER\", "
                "\"referenceType\": \"purl\", \"referenceLocator\": ${purl}}]")
        else()
            vantrel_json(value "${arg_${argument}}")
        endif()
        list(APPEND lines "\"${key}\": ${value}")
    endforeach()
    list(JOIN lines ",\n      " body)
    set(packages ${packages} "    {\n      ${body}\n    }" PARENT_SCOPE)
endfunction()

# Appends to the variable relationships that A is in RELATION to B.
function(vantrel_relationship a relation b)
    set(relationships ${relationships} "    {\"spdxElementId\": \"${a}\", \"relationshipType\": \"${relation}\", \"relatedSpdxElement\": \"${b}\"}"
        PARENT_SCOPE)
endfunction()

# A package URL of a Debian package.
function(vantrel_debian_purl out package version architecture)
    string(REPLACE "+" "%2B" version "${version}")
    string(REPLACE ":" "%3A" version "${version}")
    string(REPLACE "+" "%2B" package "${package}")
    set(${out} "pkg:deb/debian/${package}@${version}?arch=${architecture}" PARENT_SCOPE)
endfunction()

# Writes the document of the packages and relationships in the variables
# of the PARTs to OUTPUT.
function(vantrel_write_document output)
    set(packages)
    set(relationships)
    set(checksums)
    foreach(part IN LISTS ARGN)
        include(${part})
        list(APPEND packages ${part_packages})
        list(APPEND relationships ${part_relationships})
        list(APPEND checksums ${part_archive_sha256})
        set(document_name ${part_document_name})
        set(created ${part_created})
        set(creators ${part_creators})
    endforeach()
    list(SORT checksums)
    # A fixed namespace of our own for the UUIDs, each made of the archives' checksums.
    string(UUID uuid NAMESPACE 8a6e3c52-6c1e-4d3e-9d0a-6b8f3e2f1c47
           NAME "${document_name} ${checksums}" TYPE SHA1)
    list(JOIN packages ",\n" packages)
    list(JOIN relationships ",\n" relationships)
    list(JOIN creators ", " creators)
    file(WRITE ${output}
        "{\n"
        "  \"spdxVersion\": \"SPDX-2.3\",\n"
        "  \"dataLicense\": \"CC0-1.0\",\n"
        "  \"SPDXID\": \"SPDXRef-DOCUMENT\",\n"
        "  \"name\": \"${document_name}\",\n"
        "  \"documentNamespace\": \"https://spdx.org/spdxdocs/${document_name}-${uuid}\",\n"
        "  \"creationInfo\": {\n"
        "    \"created\": \"${created}\",\n"
        "    \"creators\": [${creators}]\n"
        "  },\n"
        "  \"packages\": [\n${packages}\n  ],\n"
        "  \"relationships\": [\n${relationships}\n  ]\n"
        "}\n")
endfunction()

if(MODE STREQUAL "document")
    list(GET PARTS 0 first)
    include(${first})
    vantrel_write_document(${FOLDER}/${part_document_name}.spdx.json ${PARTS})
    return()
endif()
if(NOT MODE STREQUAL "archive")
    message(FATAL_ERROR "sbom.cmake: MODE is archive or document, not \"${MODE}\"")
endif()

include(${COMPONENTS})
# pack.sh gives every file it packs the archive's time.
file(TIMESTAMP ${PROGRAM} created "%Y-%m-%dT%H:%M:%SZ" UTC)
file(STRINGS ${LICENSE} copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[0-9, -]* " "" holder "${copyright}")
vantrel_json(creator_organization "Organization: ${holder}")
set(creators "${creator_organization}" "\"Tool: vantrel-packaging-${VERSION}\"")

get_filename_component(archive_name ${ARCHIVE} NAME)
get_filename_component(program_name ${PROGRAM} NAME)
file(SHA256 ${ARCHIVE} archive_sha256)
file(SHA256 ${PROGRAM} program_sha256)
set(packages)
set(relationships)

vantrel_spdx_id(archive_id ${PLATFORM} archive)
vantrel_package(ID ${archive_id} NAME ${archive_name} VERSION ${VERSION} FILE_NAME ${archive_name}
    SHA256 ${archive_sha256} PURPOSE ARCHIVE
    COMMENT "The release archive for ${PLATFORM}: the program, its user guide, its licence and the notices of the software by others it contains")
vantrel_relationship(SPDXRef-DOCUMENT DESCRIBES ${archive_id})

vantrel_spdx_id(program_id ${PLATFORM} program)
vantrel_package(ID ${program_id} NAME ${program_name} VERSION ${VERSION} FILE_NAME ${program_name}
    SUPPLIER "Organization: ${holder}" SHA256 ${program_sha256} LICENCE MIT
    COPYRIGHT "${copyright}" PURPOSE APPLICATION)
vantrel_relationship(${archive_id} CONTAINS ${program_id})

foreach(component IN LISTS VANTREL_COMPONENTS)
    # The files of each package: "libssp.a and libssp_nonshared.a of ...".
    set(packages_of_files)
    foreach(file IN LISTS VANTREL_COMPONENT_${component}_FILES)
        vantrel_need_debian_package(${file} debian)
        if(NOT DEFINED first_package)
            set(first_package ${debian_package})
            set(first_version ${debian_version})
            set(first_architecture ${debian_architecture})
        endif()
        set(package "the Debian package ${debian_package} ${debian_version} (${debian_architecture})")
        string(MAKE_C_IDENTIFIER "${package}" key)
        if(NOT DEFINED files_${key})
            list(APPEND packages_of_files ${key})
            set(package_${key} "${package}")
        endif()
        get_filename_component(file_name ${file} NAME)
        list(APPEND files_${key} ${file_name})
    endforeach()
    set(sources)
    foreach(key IN LISTS packages_of_files)
        list(JOIN files_${key} " and " names)
        list(APPEND sources "${names} of ${package_${key}}")
        unset(files_${key})
    endforeach()
    list(JOIN sources ", " sources)
    vantrel_debian_purl(purl ${first_package} ${first_version} ${first_architecture})
    vantrel_spdx_id(id ${PLATFORM} ${component})
    vantrel_package(ID ${id} NAME ${component} VERSION ${first_version}
        SUPPLIER "Organization: Debian" SOURCE_INFO "Linked statically from ${sources}"
        LICENCE "${VANTREL_COMPONENT_${component}_LICENCE}" PURL ${purl} PURPOSE LIBRARY)
    vantrel_relationship(${program_id} STATIC_LINK ${id})
    unset(first_package)
endforeach()

# The libraries of the system the program needs, in the order it names them.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM}
    OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(SYSTEM_LIBRARIES STREQUAL "ELF")
    string(REGEX MATCHALL "\n *NEEDED +[^\n]+" needed "${headers}")
    list(TRANSFORM needed REPLACE "\n *NEEDED +" "")
    execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE resolved COMMAND_ERROR_IS_FATAL ANY)
    foreach(library IN LISTS needed)
        string(REPLACE "." "\\." pattern "${library}")
        string(REPLACE "+" "\\+" pattern "${pattern}")
        if(NOT resolved MATCHES "[\t ](/[^ \n]*/)?${pattern}( => ([^ \n]+))? \\(")
            message(FATAL_ERROR "ldd does not find ${library}, which ${program_name} needs")
        endif()
        set(path ${CMAKE_MATCH_3})
        if(NOT path)
            set(path ${CMAKE_MATCH_1}${library})
        endif()
        vantrel_need_debian_package(${path} debian)
        vantrel_debian_purl(purl ${debian_package} ${debian_version} ${debian_architecture})
        vantrel_spdx_id(id ${PLATFORM} system ${library})
        vantrel_package(ID ${id} NAME ${library}
            SOURCE_INFO "The program was built against the one of the Debian package ${debian_package} ${debian_version} (${debian_architecture})"
            COMMENT "A library of the system, which the program needs at run time" PURL ${purl}
            PURPOSE LIBRARY)
        vantrel_relationship(${program_id} DYNAMIC_LINK ${id})
    endforeach()
elseif(SYSTEM_LIBRARIES STREQUAL "PE")
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" needed "${headers}")
    list(TRANSFORM needed REPLACE "DLL Name: " "")
    list(TRANSFORM needed STRIP)
    foreach(library IN LISTS needed)
        vantrel_spdx_id(id ${PLATFORM} system ${library})
        vantrel_package(ID ${id} NAME ${library}
            COMMENT "A DLL of Windows itself, which the program needs at run time"
            PURPOSE LIBRARY)
        vantrel_relationship(${program_id} DYNAMIC_LINK ${id})
    endforeach()
else()
    message(FATAL_ERROR "sbom.cmake: SYSTEM_LIBRARIES is ELF or PE, not \"${SYSTEM_LIBRARIES}\"")
endif()

# The part, as CMake code that sets its variables.
string(CONCAT part
    "set(part_document_name [==[vantrel-${VERSION}]==])\n"
    "set(part_created [==[${created}]==])\n"
    "set(part_creators [==[${creators}]==])\n"
    "set(part_archive_sha256 ${archive_sha256})\n"
    "set(part_packages [==[${packages}]==])\n"
    "set(part_relationships [==[${relationships}]==])\n")
file(WRITE ${PART} "${part}")
vantrel_write_document(${OUTPUT} ${PART})
