# tarvine_library(<name> SOURCES ... [DEPS ...])
# Declares the library target tarvine_<name> (alias tarvine::<name>) with its
# public headers under include/.
function(tarvine_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(tarvine_${name} STATIC ${ARG_SOURCES})
  add_library(tarvine::${name} ALIAS tarvine_${name})
  target_include_directories(tarvine_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(tarvine_${name} PUBLIC ${ARG_DEPS} PRIVATE tarvine_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# tarvine_test(<name> SOURCES ... DEPS ... [ENVIRONMENT VAR=value] [NO_LEAK_CHECK])
# One GoogleTest binary; each test case runs as its own CTest test (and its
# own process, so process-wide id counters start fresh in every case).
# ENVIRONMENT sets one variable for every case (pinning the Vulkan driver,
# say); NO_LEAK_CHECK turns AddressSanitizer's leak check off, for suites
# whose leaks would be a loaded driver's own.
#
# The discovered tests keep only the first value of each property (the
# discovery script splits lists), so every property here holds one value:
# ENVIRONMENT one variable, ENVIRONMENT_MODIFICATION one more.
function(tarvine_test name)
  if(NOT TARVINE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "ENVIRONMENT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main tarvine_warnings)
  set(env "ASAN_OPTIONS=detect_leaks=1")
  if(ARG_ENVIRONMENT)
    set(env "${ARG_ENVIRONMENT}")
  endif()
  set(modification "UBSAN_OPTIONS=set:print_stacktrace=1")
  if(ARG_NO_LEAK_CHECK)
    set(modification "ASAN_OPTIONS=set:detect_leaks=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}" ENVIRONMENT_MODIFICATION "${modification}")
endfunction()

# tarvine_bench(<name> SOURCES ... DEPS ...)
function(tarvine_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark tarvine_warnings)
endfunction()
