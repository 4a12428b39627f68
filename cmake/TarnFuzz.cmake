# A fuzz target: SOURCES hold its entry function LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize,
# if it needs one), LIBS are the project's libraries it tests, and CORPUS the folders of inputs it
# starts from and of the inputs that once made it fail (kept so that they are run again).
#  - With TARN_FUZZ (clang): the libFuzzer executable NAME, built by the target fuzz_targets.
#  - With TARN_BUILD_TESTS (any compiler): NAME_replay, the same sources with fuzz/replay_main.cpp
#    instead of libFuzzer, registered as a test that runs every input of CORPUS once.
function(tarn_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  list(TRANSFORM F_CORPUS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(TARN_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${name})
  endif()
  if(TARN_BUILD_TESTS)
    tarn_add_test(${name}_replay SOURCES ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp
                  LIBS ${F_LIBS} ARGS ${F_CORPUS})
  endif()
endfunction()
