# tolvan_platform_library(NAME SOURCES... [DEPS ...])
#   One static (position-independent) library per platform or module folder.
#   Headers are included from the repository root: #include "platform/core/decimal.h".
#   The static libraries are linked whole into the shared runtime libtolvan_rt.so.
set_property(GLOBAL PROPERTY TOLVAN_RT_PARTS "")
function(tolvan_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TOLVAN_RT_PARTS ${name})
endfunction()

# tolvan_test(NAME SOURCES... [DEPS ...])
#   One GoogleTest executable registered with CTest. Tests run with the fonts
#   pinned by tests/fonts.conf so that measured text is repeatable
#   (tests/support/test_env.cpp).
function(tolvan_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:tolvan_test_env>)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# tolvan_bench(NAME SOURCES... [DEPS ...])
function(tolvan_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, in the order given
# first (dependencies before their users), then any others alphabetically.
function(tolvan_add_subdirs)
  set(done "")
  foreach(d ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      add_subdirectory(${d})
      list(APPEND done ${d})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(d ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${d} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt)
      list(FIND done ${d} seen)
      if(seen EQUAL -1)
        add_subdirectory(${d})
      endif()
    endif()
  endforeach()
endfunction()
