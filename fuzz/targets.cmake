# Reads fuzz/targets.txt into FOOT_FUZZ_TARGETS (names), and for each name N the
# variables FOOT_FUZZ_CORPUS_N (its folder under fuzz/corpus and fuzz/crashers) and
# FOOT_FUZZ_LINKS_N (what it links beside the library; empty for nothing).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/targets.txt foot_fuzz_lines REGEX "^[a-z]")
set(FOOT_FUZZ_TARGETS)
foreach(line ${foot_fuzz_lines})
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 corpus)
  list(GET fields 2 links)
  list(APPEND FOOT_FUZZ_TARGETS ${name})
  set(FOOT_FUZZ_CORPUS_${name} ${corpus})
  if(links STREQUAL "-")
    set(FOOT_FUZZ_LINKS_${name} "")
  else()
    set(FOOT_FUZZ_LINKS_${name} ${links})
  endif()
endforeach()
