# Instrumented builds, each in a build folder of its own (scripts/test-sanitizers,
# scripts/fuzz); the ordinary build sets neither option.
set(QV_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option(QV_FUZZ "libFuzzer targets, with address and undefined-behaviour checks (clang only)" OFF)

if(QV_SANITIZE AND QV_FUZZ)
  message(FATAL_ERROR "QV_FUZZ brings its own sanitizers: leave QV_SANITIZE empty")
endif()

if(QV_SANITIZE)
  set(qv_sanitize_flags -fsanitize=${QV_SANITIZE} -fno-omit-frame-pointer)
  if(QV_SANITIZE MATCHES "undefined")
    # Undefined behaviour fails the test instead of printing and going on.
    list(APPEND qv_sanitize_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${qv_sanitize_flags}>")
  add_link_options(${qv_sanitize_flags})
  if(COMMAND gtest_discover_tests)
    # Instrumented test programs start slowly; give the listing of their
    # tests at build time more than the default five seconds.
    function(gtest_discover_tests target)
      _gtest_discover_tests(${target} ${ARGN} DISCOVERY_TIMEOUT 120)
    endfunction()
  endif()
endif()

if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++-19)")
  endif()
  # Everything carries coverage for the fuzzer; only the fuzz targets link
  # libFuzzer's main (fuzz/CMakeLists.txt).
  set(qv_fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link;${qv_fuzz_flags}>")
  add_link_options(${qv_fuzz_flags})
endif()
