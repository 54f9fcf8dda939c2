# Included by app/CMakeLists.txt, in whose folder the program is made: the
# resources of Vantrel.exe, MAINICON made from the same picture as the Linux
# icon (in 16, 24, 32, 48 and 256 pixels), the version of the project, and
# the manifest.

# The icon file is made at build time by ImageMagick, which draws the
# picture at each size, and icoutils' icotool, which puts the images into
# one icon file: those up to 48 pixels as bitmaps of at most 16 colours, the
# 256-pixel one as a PNG, as Windows takes it from Vista on. Each pixel of
# an image is the picture's pixel under its centre, and those on the image's
# edge are the picture's edge pixels, so that the picture's frame stays whole
# at every size and no colour is made up. The PNGs carry no time and no
# other metadata, so that the icon is the same from every build.
find_program(VANTREL_IMAGEMAGICK NAMES convert-im6.q16 convert REQUIRED
             DOC "ImageMagick's convert, which draws the icon's images")
find_program(VANTREL_ICOTOOL NAMES icotool REQUIRED
             DOC "icoutils' icotool, which makes the icon file")
set(icon_picture ${PROJECT_SOURCE_DIR}/app/main_icon.xpm)
set(nearest_pixel "v.p{i==0 ? 0 : (i==w-1 ? v.w-1 : floor((i+0.5)*v.w/w)),\
j==0 ? 0 : (j==h-1 ? v.h-1 : floor((j+0.5)*v.h/h))}")
set(icon_images)
set(draw_images)
foreach(side IN ITEMS 16 24 32 48 256)
    set(image ${CMAKE_CURRENT_BINARY_DIR}/main_icon-${side}.png)
    list(APPEND icon_images ${image})
    list(APPEND draw_images COMMAND ${VANTREL_IMAGEMAGICK} -size ${side}x${side} xc:none
        ${icon_picture} -channel RGBA -fx ${nearest_pixel}
        -strip -define png:exclude-chunks=date,time PNG32:${image})
endforeach()
list(POP_BACK icon_images large_image)
set(VANTREL_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/main_icon.ico)
add_custom_command(OUTPUT ${VANTREL_ICON_FILE}
    ${draw_images}
    COMMAND ${VANTREL_ICOTOOL} --create --output=${VANTREL_ICON_FILE} ${icon_images}
            --raw=${large_image}
    DEPENDS ${icon_picture}
    COMMENT "Making MAINICON from main_icon.xpm"
    VERBATIM)

# A Windows version has four numbers.
set(VANTREL_FILE_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," VANTREL_FILE_VERSION_COMMAS ${VANTREL_FILE_VERSION})
# The copyright line of the licence, the one place that names the holder.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VANTREL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(VANTREL_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/vantrel.manifest)
configure_file(windows/vantrel.manifest.in ${VANTREL_MANIFEST_FILE} @ONLY)
configure_file(windows/vantrel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/vantrel.rc @ONLY)

set(resources ${CMAKE_CURRENT_BINARY_DIR}/vantrel.rc)
set_source_files_properties(${resources} PROPERTIES
    OBJECT_DEPENDS "${VANTREL_ICON_FILE};${VANTREL_MANIFEST_FILE}")
target_sources(vantrel PRIVATE ${resources})

# For tests that need the program's icon and manifest in programs of their own.
set_property(TARGET vantrel PROPERTY VANTREL_ICON_FILE ${VANTREL_ICON_FILE})
set_property(TARGET vantrel PROPERTY VANTREL_MANIFEST_FILE ${VANTREL_MANIFEST_FILE})
