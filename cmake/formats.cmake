# libfoot formats: the pictures users have (PNG, JPEG, WebP, TGA, GIF, every common BMP,
# ".f"), read by content and written by extension, on Debian's image libraries. A library
# and an install component of its own (foot::formats, pkg-config foot-formats), so that a
# program that needs only libfoot does not link them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(FOOT_FORMATS_DEPS REQUIRED IMPORTED_TARGET ${FOOT_FORMATS_MODULES})

file(GLOB FOOT_FORMATS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/foot/formats/*.cpp)
add_library(foot_formats STATIC ${FOOT_FORMATS_SOURCES})
add_library(foot::formats ALIAS foot_formats)
target_link_libraries(foot_formats PUBLIC foot Threads::Threads
                      PRIVATE PkgConfig::FOOT_FORMATS_DEPS)
target_compile_options(foot_formats PRIVATE ${FOOT_WARNINGS})
# XXH3 (Debian's libxxhash-dev) hashes the files read, compiled inline from its header.
find_path(FOOT_XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
target_include_directories(foot_formats PRIVATE ${FOOT_XXHASH_INCLUDE_DIR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  file(GLOB FOOT_FORMATS_AVX2_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/foot/formats/*_avx2.cpp)
  set_source_files_properties(${FOOT_FORMATS_AVX2_SOURCES} PROPERTIES COMPILE_OPTIONS -mavx2)
endif()
set_target_properties(foot_formats PROPERTIES EXPORT_NAME formats POSITION_INDEPENDENT_CODE ON)

install(TARGETS foot_formats EXPORT footFormatsTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT formats
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES foot/formats.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/foot COMPONENT formats)
install(EXPORT footFormatsTargets NAMESPACE foot:: DESTINATION ${FOOT_CMAKE_DIR}
        COMPONENT formats)
configure_file(cmake/foot-formats.pc.in ${PROJECT_BINARY_DIR}/foot-formats.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/foot-formats.pc DESTINATION ${FOOT_PC_DIR} COMPONENT formats)
