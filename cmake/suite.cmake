# The one list of programs (programs.txt): NAME FOLDER a line.
file(STRINGS ${CMAKE_SOURCE_DIR}/programs.txt fx_program_lines REGEX "^[^#]")
set(FX_PROGRAMS "")
foreach(line ${fx_program_lines})
  string(REGEX MATCHALL "[^ \t]+" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 folder)
  list(APPEND FX_PROGRAMS ${name})
  set(FX_FOLDER_OF_${name} ${folder})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/programs.txt)

# The programs carry the C++ runtime in themselves: loading and relocating
# the shared one took a small run (a 2 x 2 picture, dialogue and files) a
# fifth of its time. libpng and zlib stay shared, the system's own copies
# that its security updates reach, which costs such a run a few per cent.
# The window's module, loaded by a run that opens a window, brings its own
# runtime. The sanitizer builds keep it shared.
if(FX_SANITIZE OR FX_SANITIZE_THREAD OR FX_FUZZ)
  set(FX_LINK_IN_DEFAULT OFF)
else()
  set(FX_LINK_IN_DEFAULT ON)
endif()
option(FX_LINK_IN "Link the C++ runtime into the programs" ${FX_LINK_IN_DEFAULT})

# fx_program(NAME SOURCES... [LIBS libs...]): one of the suite's programs,
# built into bin/, installed, with its manual page made from its --help.
function(fx_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT name IN_LIST FX_PROGRAMS)
    message(FATAL_ERROR "${name} is not in programs.txt: add it there, the one list of programs")
  endif()
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  if(FX_LINK_IN)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
  fx_manual_page(${name})
endfunction()

# fx_folder_programs(LIBS libs... [EXCEPT names...]): every program that
# programs.txt puts in this folder, each from its NAME_main.cpp; one built
# otherwise (with fx_program) is named after EXCEPT.
function(fx_folder_programs)
  cmake_parse_arguments(P "" "" "LIBS;EXCEPT" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(name ${FX_PROGRAMS})
    if(FX_FOLDER_OF_${name} STREQUAL folder AND NOT name IN_LIST P_EXCEPT)
      fx_program(${name} SOURCES ${name}_main.cpp LIBS ${P_LIBS})
    endif()
  endforeach()
endfunction()

# Manual pages: each program's made by help2man from its --help and
# --version, so that the two cannot drift apart; without help2man the
# suite builds without them.
find_program(FX_HELP2MAN help2man)
find_program(FX_GZIP gzip)
if(FX_HELP2MAN AND FX_GZIP)
  option(FX_MAN "Make the manual pages (needs help2man)" ON)
else()
  option(FX_MAN "Make the manual pages (needs help2man)" OFF)
  if(FX_MAN)
    message(FATAL_ERROR "FX_MAN needs help2man (Debian: help2man) and gzip")
  endif()
  message(STATUS "help2man not found (Debian: help2man): building without the manual pages")
endif()
set(FX_MAN_DIR ${CMAKE_BINARY_DIR}/man)

function(fx_manual_page name)
  if(NOT FX_MAN)
    return()
  endif()
  set(page ${FX_MAN_DIR}/man1/${name}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name} -DPAGE=${page}
            -DHELP2MAN=${FX_HELP2MAN} -DGZIP=${FX_GZIP} -DVERSION=${PROJECT_VERSION}
            -DINCLUDE=${CMAKE_SOURCE_DIR}/docs/see-also.h2m -P ${CMAKE_SOURCE_DIR}/cmake/manual_page.cmake
    DEPENDS ${name} ${CMAKE_SOURCE_DIR}/cmake/manual_page.cmake ${CMAKE_SOURCE_DIR}/docs/see-also.h2m
    COMMENT "Manual page of ${name}" VERBATIM)
  add_custom_target(${name}_man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION share/man/man1)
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
