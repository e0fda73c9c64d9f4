# GoogleTest is built from Debian's source package with the same toolchain
# and flags as the product; nothing is downloaded.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

if(CMAKE_CROSSCOMPILING)
  # Windows test programs run under Wine, in a prefix that belongs to this build tree.
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
  set(TARVEX_WINE_LABEL wine)
else()
  set(TARVEX_WINE_LABEL "")
endif()

# tarvex_add_test(NAME SOURCES... [LIBS ...] [LABELS ...] [PROPERTIES ...])
# One GoogleTest program, registered with CTest as one test. Under Wine every
# start costs a fraction of a second, so a program is one CTest entry rather
# than one entry per case. A cross-built test runs under Wine and is labelled
# so (TARVEX_WINE_LABEL), for the runs that leave it out or pick it. Its time
# limit leaves room for i386 emulation (the longest program took 115 s
# there), so that a hang fails within minutes, with the test's name.
function(tarvex_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main tarvex_warnings)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(labels ${ARG_LABELS} ${TARVEX_WINE_LABEL})
  set_tests_properties(${name} PROPERTIES TIMEOUT 180 ${ARG_PROPERTIES})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
endfunction()
