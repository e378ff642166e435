# The "docs" target: the API reference, made by Doxygen from the stable public headers
# into <build>/docs (html/ and xml/). The stable headers are <foot/foot.h>, every header
# it includes, and <foot/formats.h>; the list is read from foot.h, so a header added there
# is documented (and checked) without a change here. A public declaration without a
# comment, or a comment Doxygen cannot read, fails the target.
#
# Defined only when Doxygen and Python 3 (for the comment filter) are found.
find_package(Doxygen QUIET)
find_package(Python3 QUIET COMPONENTS Interpreter)
if(NOT DOXYGEN_FOUND OR NOT Python3_Interpreter_FOUND)
  message(STATUS "Doxygen or Python 3 not found: no docs target")
  return()
endif()

file(STRINGS ${PROJECT_SOURCE_DIR}/foot/foot.h foot_includes REGEX "^#include \"foot/")
set(FOOT_DOCS_HEADERS ${PROJECT_SOURCE_DIR}/foot/foot.h)
foreach(line ${foot_includes})
  string(REGEX REPLACE "^#include \"(foot/[^\"]+)\".*" "\\1" header "${line}")
  list(APPEND FOOT_DOCS_HEADERS ${PROJECT_SOURCE_DIR}/${header})
endforeach()
list(APPEND FOOT_DOCS_HEADERS ${PROJECT_SOURCE_DIR}/foot/formats.h)
# Doxygen's list: names separated by blanks, each quoted.
list(JOIN FOOT_DOCS_HEADERS "\" \"" FOOT_DOCS_INPUT)
set(FOOT_DOCS_INPUT "\"${FOOT_DOCS_INPUT}\"")
set(FOOT_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)

# The stamp is written only when Doxygen succeeds, so a failed run is repeated next time.
add_custom_command(OUTPUT ${FOOT_DOCS_OUTPUT}/docs.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${FOOT_DOCS_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FOOT_DOCS_OUTPUT}
  COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
  COMMAND ${CMAKE_COMMAND} -E touch ${FOOT_DOCS_OUTPUT}/docs.stamp
  DEPENDS ${FOOT_DOCS_HEADERS} ${PROJECT_BINARY_DIR}/Doxyfile
          ${PROJECT_SOURCE_DIR}/docs/doc_comments.py
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "API reference (Doxygen) in ${FOOT_DOCS_OUTPUT}"
  VERBATIM)
add_custom_target(docs DEPENDS ${FOOT_DOCS_OUTPUT}/docs.stamp)
