# fx_program(NAME SOURCES... [LIBS libs...]): one of the suite's programs,
# built into bin/ and installed.
function(fx_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# fx_unit_test(NAME SOURCES... [LIBS libs...]): a GoogleTest binary whose
# cases CTest runs one by one.
function(fx_unit_test name)
  if(NOT FX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE FX_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             FX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
