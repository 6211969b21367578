# Fuzzing as part of the test suite. With the option SEALPAD_FUZZ on (the default) and a clang
# that links libFuzzer (scripts/setup.sh installs Debian's clang and its runtime), the targets
# of tests/fuzz are built by clang in a sub-build under BUILD/fuzz, and every target becomes
# one test fuzz_<name> that runs it for SEALPAD_FUZZ_SECONDS on a copy of its seed corpus and
# fails on a crash, a hang, a leak or a sanitizer report. Longer runs: scripts/fuzz.sh.
option(SEALPAD_FUZZ "Build the libFuzzer targets with clang and run each briefly as a test" ON)
set(SEALPAD_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz test runs its target")

if(SEALPAD_FUZZ)
  find_program(SEALPAD_CLANGXX NAMES clang++ clang++-14)
  set(_fuzz_ok FALSE)
  if(SEALPAD_CLANGXX)
    set(_probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
    file(WRITE ${_probe_dir}/probe.cpp
         "#include <cstddef>\n#include <cstdint>\n"
         "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
    execute_process(
      COMMAND ${SEALPAD_CLANGXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
      WORKING_DIRECTORY ${_probe_dir} RESULT_VARIABLE _probe_rc OUTPUT_QUIET ERROR_QUIET)
    if(_probe_rc EQUAL 0)
      set(_fuzz_ok TRUE)
    endif()
  endif()

  if(NOT _fuzz_ok)
    message(WARNING "No clang++ with libFuzzer found: the fuzz tests are left out. Install "
                    "Debian's clang and libclang-rt-dev (scripts/setup.sh does).")
  else()
    include(ExternalProject)
    ExternalProject_Add(sealpad_fuzzers
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
      BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${SEALPAD_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                 -DQt6_DIR=${Qt6_DIR}
      INSTALL_COMMAND ""
      BUILD_ALWAYS TRUE)

    file(GLOB _fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
    foreach(_src ${_fuzz_sources})
      get_filename_component(_target ${_src} NAME_WE)
      string(REGEX REPLACE "^fuzz_" "" _name ${_target})
      add_test(NAME ${_target}
               COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz.sh --build ${CMAKE_BINARY_DIR}
                       ${SEALPAD_FUZZ_SECONDS} ${_name})
      math(EXPR _timeout "${SEALPAD_FUZZ_SECONDS} * 3 + 60")
      set_tests_properties(${_target} PROPERTIES TIMEOUT ${_timeout} LABELS fuzz)
    endforeach()
  endif()
endif()
