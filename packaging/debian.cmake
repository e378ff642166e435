# Debian packages by CPack (cpack -G DEB in a build tree; scripts/package.sh does the
# whole job and checks the result):
#  - footprep: the window, foot, the man page, the desktop entry, the icon and the
#    AppStream metainfo; its dependencies are computed from the binaries;
#  - libfoot-dev: the headers, the static library, the CMake and pkg-config files;
#  - libfoot-formats-dev: the formats component (its header, library and pkg-config
#    file), depending on the image libraries' -dev packages it links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME footprep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "libfoot and footprep developers")
# The maintainer named in the packages; set FOOT_PACKAGE_MAINTAINER to a real address
# before publishing them.
set(FOOT_PACKAGE_MAINTAINER "libfoot and footprep developers <footprep@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT ${FOOT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tool dev formats)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME footprep)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOL_DESCRIPTION
"compose 32-bit images with alpha from a face and a mask bitmap
footprep makes a foot, a 32-bit blue-green-red-alpha image: pick a colour face
bitmap and a mask bitmap whose red, green or blue channel, or their average,
becomes the opacity, and it writes Output/foot.f and shows a preview of the
result over a background.

The package also holds foot, the command-line twin for batch work, which
reads PNG, JPEG, WebP, TGA, GIF, BMP and .f files and writes PNG, WebP, TGA,
BMP and .f files.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libfoot-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
"image library for 32-bit images with alpha (development files)
libfoot keeps 32-bit blue-green-red-alpha images in shared copy-on-write pixel
records, reads and writes BMP and .f files, imports alpha from a mask, and
draws with clipping and tiling through exact integer blend kernels.

This package holds the headers, the static library, and the files for CMake's
find_package and for pkg-config.")

set(CPACK_DEBIAN_FORMATS_PACKAGE_NAME libfoot-formats-dev)
set(CPACK_DEBIAN_FORMATS_PACKAGE_SECTION libdevel)
# A static library: its users link the image libraries it is built on.
set(CPACK_DEBIAN_FORMATS_PACKAGE_DEPENDS
    "libfoot-dev (= ${PROJECT_VERSION}), libspng-dev, libdeflate-dev, zlib1g-dev, libjpeg-dev, libwebp-dev, libgif-dev, liblcms2-dev, libexif-dev")
set(CPACK_DEBIAN_FORMATS_DESCRIPTION
"picture formats for libfoot's images (development files)
libfoot formats reads PNG, JPEG, WebP, TGA, GIF, every common BMP and .f files
into libfoot's 32-bit images, choosing the format by the file's content, and
writes PNG, WebP, TGA, BMP and .f files through a temporary that replaces the
old file only once the new one is on disk.

This package holds its header, static library and pkg-config file; the CMake
package of libfoot-dev finds it as the component formats.")

# Each package's copyright file and changelog, where Debian's policy puts them.
foreach(component tool dev formats)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  set(changelog ${PROJECT_BINARY_DIR}/packaging/${package}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/${package}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog
            ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
  add_custom_target(changelog_${component} ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component})
endforeach()

include(CPack)
