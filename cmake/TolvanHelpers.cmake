# tolvan_platform_library(NAME SOURCES... [DEPS ...])
#   One static (position-independent) library per platform or module folder.
#   Headers are included from the repository root: #include "platform/core/decimal.h".
#   The static libraries are linked whole into the shared runtime libtolvan_rt.so.
set_property(GLOBAL PROPERTY TOLVAN_RT_PARTS "")

# Unity builds: a library's sources are compiled a batch at a time, so the
# headers they share are read once a batch rather than once a file (most of a
# clean build is the compiler reading the same headers again). A helper local
# to one source file must therefore not share its name with another file's
# helper in the same namespace. -DTOLVAN_UNITY=OFF compiles file by file.
# Generated sources (embedded data) are compiled on their own.
option(TOLVAN_UNITY "Compile the libraries in batches of sources" ON)
option(TOLVAN_TEST_EACH_CASE "Register every test case with CTest on its own" OFF)
set(TOLVAN_UNITY_BATCH 8 CACHE STRING "Sources a unity batch holds")
function(tolvan_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${TOLVAN_UNITY} UNITY_BUILD_BATCH_SIZE ${TOLVAN_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(s ${sources})
    if(s MATCHES "^${CMAKE_BINARY_DIR}/")
      set_source_files_properties(${s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# The report library's batches. Each procedure's file keeps its locals (its
# window's field numbers, its spec, its registration) in a namespace named
# after the file, so any files may share a batch. A file's batch follows from
# its path alone: adding or removing a file changes the one batch it joins or
# leaves, and every other batch is compiled again only when what it includes
# changes.
set(TOLVAN_UNITY_LIBRARY_BATCHES 24 CACHE STRING "Unity batches of the report library")
function(tolvan_unity_build_stable target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${TOLVAN_UNITY} UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  foreach(s ${sources})
    if(s MATCHES "^${CMAKE_BINARY_DIR}/" OR NOT s MATCHES "\\.cpp$")
      set_source_files_properties(${s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${s})
    string(MD5 hash "${rel}")
    string(SUBSTRING "${hash}" 0 6 head)
    math(EXPR b "0x${head} % ${TOLVAN_UNITY_LIBRARY_BATCHES}")
    set_source_files_properties(${s} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "batch_${b}")
  endforeach()
endfunction()

function(tolvan_platform_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${ARG_SOURCES})
  tolvan_unity_build(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # The runtime is loaded with the program, never opened later: its own
  # thread-local state (a picture's parse, a font's metrics, the last error)
  # is read at a fixed offset from the thread, not looked up through the
  # loader at every read.
  target_compile_options(${name} PRIVATE -ftls-model=initial-exec)
  set_property(GLOBAL APPEND PROPERTY TOLVAN_RT_PARTS ${name})
endfunction()

# tolvan_test(NAME SOURCES... [DEPS ...])
#   One GoogleTest executable registered with CTest. Tests run with the fonts
#   pinned by tests/fonts.conf so that measured text is repeatable
#   (tests/support/test_env.cpp).
#   A dependency that is part of the shared runtime is taken from libtolvan_rt.so,
#   not linked again as a static copy, and every test shares one precompiled
#   header of GoogleTest and the standard library (tests/support/test_pch.h).
#   The program runs as one CTest test (its cases in one process: starting a
#   process that loads the runtime costs more than most cases), or as SHARDS
#   tests that each run a share of its cases (GoogleTest sharding), for a long
#   program; -DTOLVAN_TEST_EACH_CASE=ON registers every case on its own instead
#   (`ctest -R Suite.Case`). Pick cases of a program with --gtest_filter.
#   ONE_PROCESS: the program has its own main and always runs as one CTest test
#   (its tests share what the program sets up once, such as a database server).
#   The program's sources compile as one unity batch (-DTOLVAN_UNITY=OFF: one
#   by one), so helpers local to a test file need names of their own within
#   the program; SEPARATE compiles the program's sources one by one.
#   With -DTOLVAN_TEST_OBJECTS_FROM=DIR (the sanitizer build of CI and of
#   `make sanitize`) the programs link the objects the build in DIR compiled
#   from the same sources instead of compiling them again: the programs' own
#   code is compiled plainly in every build, so the objects are the same but
#   for -DNDEBUG, which the tests' code does not read. DIR's build must be
#   configured first and its test programs built before this one links them
#   (`make sanitize` does both; a test edited since is linked as DIR last
#   compiled it).
#   COST: a program that runs long (about its seconds under the sanitizers)
#   starts before the short ones, so that it does not run on alone at the end
#   of a parallel run while the other cores are idle; a sharded program's
#   shards take its COST (100 unless given).
function(tolvan_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS;SEPARATE" "SHARDS;COST" "SOURCES;DEPS" ${ARGN})
  get_property(rt_parts GLOBAL PROPERTY TOLVAN_RT_PARTS)
  set(deps "")
  set(uses_rt OFF)
  set(pending ${ARG_DEPS})
  set(seen "")
  while(pending)
    list(POP_FRONT pending d)
    if(d IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${d})
    if(d IN_LIST rt_parts)
      # The runtime holds the part; what the part itself links (SQLite, cairo ...)
      # a test may still call directly.
      set(uses_rt ON)
      get_target_property(part_deps ${d} INTERFACE_LINK_LIBRARIES)
      if(part_deps)
        list(APPEND pending ${part_deps})
      endif()
    else()
      list(APPEND deps ${d})
    endif()
  endwhile()
  if(uses_rt)
    list(APPEND deps tolvan_rt)
  endif()
  if(TOLVAN_TEST_OBJECTS_FROM)
    # The program's own code as the other build compiled it (the objects it
    # listed when it was configured); only the libraries are this build's.
    set(list ${TOLVAN_TEST_OBJECTS_FROM}/test_objects/${name}.txt)
    if(NOT EXISTS ${list})
      message(FATAL_ERROR "${list} is missing: configure the build in ${TOLVAN_TEST_OBJECTS_FROM} first, "
                          "or configure this one without TOLVAN_TEST_OBJECTS_FROM")
    endif()
    file(STRINGS ${list} objects)
    set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    add_executable(${name} ${objects} $<TARGET_OBJECTS:tolvan_test_env>)
  else()
    add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:tolvan_test_env>)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test_objects/${name}.txt
         CONTENT "$<JOIN:$<TARGET_OBJECTS:${name}>,\n>\n")
  endif()
  # The runtime loads its plugins when first used: a program built alone has them built too.
  if(TARGET tolvan_qpdf)
    add_dependencies(${name} tolvan_qpdf)
  endif()
  # A program's test sources compile as one batch: each source would
  # otherwise load the precompiled header and read the project's headers
  # again. SEPARATE compiles them one by one (for sources whose file-local
  # names clash).
  if(NOT ARG_SEPARATE AND NOT TOLVAN_TEST_OBJECTS_FROM)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${TOLVAN_UNITY} UNITY_BUILD_BATCH_SIZE 0)
  endif()
  if(NOT ARG_ONE_PROCESS)
    list(APPEND deps GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${deps} tolvan_test_support GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # -pthread as the precompiled header has it: a test whose libraries bring
  # -pthread (glib, cairo ...) would otherwise differ in _REENTRANT and
  # compile every header again.
  target_compile_options(${name} PRIVATE -pthread)
  if(TARGET tolvan_test_pch AND NOT TOLVAN_TEST_OBJECTS_FROM)
    target_precompile_headers(${name} REUSE_FROM tolvan_test_pch)
  endif()
  if(ARG_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_COST)
      set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
    endif()
  elseif(TOLVAN_TEST_EACH_CASE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  elseif(ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    # COST: a long program's shards start first, not last behind the short ones.
    if(NOT ARG_COST)
      set(ARG_COST 100)
    endif()
    foreach(i RANGE ${last})
      add_test(NAME ${name}_${i} COMMAND ${name} --gtest_brief=1)
      set_tests_properties(${name}_${i} PROPERTIES COST ${ARG_COST}
                           ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    if(ARG_COST)
      set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
    endif()
  endif()
endfunction()

# tolvan_bench(NAME SOURCES... [DEPS ...])
function(tolvan_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(TARGET tolvan_qpdf)
    add_dependencies(${name} tolvan_qpdf)
  endif()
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
