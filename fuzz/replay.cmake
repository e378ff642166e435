# Every fuzz target built with the standalone driver (fuzz/replay_main.cpp) and run by
# CTest over its saved crashers and its seed corpus, in whatever build the suites run in.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
set(FOOT_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
foreach(target ${FOOT_FUZZ_TARGETS})
  set(links ${FOOT_FUZZ_LINKS_${target}})
  if(links AND NOT TARGET ${links})
    continue()  # foot's core is not built here
  endif()
  add_executable(replay_${target} ${FOOT_FUZZ_DIR}/${target}_fuzz.cpp
                 ${FOOT_FUZZ_DIR}/fuzz_support.cpp ${FOOT_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(replay_${target} PRIVATE foot::foot ${links})
  target_compile_options(replay_${target} PRIVATE ${FOOT_WARNINGS})
  set(inputs ${FOOT_FUZZ_DIR}/corpus/${FOOT_FUZZ_CORPUS_${target}})
  if(EXISTS ${FOOT_FUZZ_DIR}/crashers/${FOOT_FUZZ_CORPUS_${target}})
    list(PREPEND inputs ${FOOT_FUZZ_DIR}/crashers/${FOOT_FUZZ_CORPUS_${target}})
  endif()
  add_test(NAME FuzzReplay.${target} COMMAND replay_${target} ${inputs})
endforeach()
