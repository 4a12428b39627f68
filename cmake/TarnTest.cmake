# One Qt Test executable per suite, registered with CTest (run with ARGS, if given); GUI suites run
# offscreen.
function(tarn_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TARN_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;TARN_SHARED=${CMAKE_SOURCE_DIR}/../shared"
    TIMEOUT 300)
endfunction()
