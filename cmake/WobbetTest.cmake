# wobbet_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
# One GoogleTest program, its cases registered with CTest one by one.
function(wobbet_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Test programs run the runtime's ordered static set-up, as every program
  # built on the runtime does (its main refers to it; gtest's main does not).
  wobbet_static_setup(${name})
  target_compile_definitions(${name} PRIVATE
    WOBBET_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    WOBBET_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # No test reaches a real audio device unless it asks for a driver itself.
  set(props PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  # Every case also carries its subsystem's name (the folder under tests/),
  # so a run can pick whole subsystems with ctest -L.
  get_filename_component(subsystem ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(labels ${subsystem} ${T_LABELS})
  list(REMOVE_DUPLICATES labels)
  list(GET labels 0 first_label)
  list(APPEND props LABELS ${first_label})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
  # A list does not survive the discovery script's PROPERTIES (its later
  # items would be read as property names), so further labels are set by a
  # script CTest runs after the discovered cases are known.
  list(LENGTH labels label_count)
  if(label_count GREATER 1)
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${label_script}"
      "foreach(test IN LISTS ${name}_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
  endif()
endfunction()

# wobbet_fuzz(<name> SOURCES <harness.cpp> [<more.cpp>...] CORPUS <folder> [LIBS <targets...>])
# A libFuzzer harness (LLVMFuzzerTestOneInput). In a WOBBET_FUZZ build (clang)
# it becomes the fuzzer fuzz_<name>, listed with its corpus for
# scripts/fuzz.sh (wobbet_fuzz_list); in every other build a test program,
# fuzz_<name>_replay, that runs each file of its seed corpus through it as
# the test FuzzCorpus.<name>.
function(wobbet_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(WOBBET_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    # GoogleTest as in the replay, less its main: the test helpers a harness
    # shares with the tests report through its assertions.
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} GTest::gtest)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    wobbet_static_setup(fuzz_${name})
    set_property(GLOBAL APPEND PROPERTY WOBBET_FUZZ_HARNESSES "${name}\t$<TARGET_FILE:fuzz_${name}>\t${F_CORPUS}")
  else()
    wobbet_test(fuzz_${name}_replay SOURCES ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay.cpp
      LIBS ${F_LIBS})
    target_compile_definitions(fuzz_${name}_replay PRIVATE WOBBET_FUZZ_CORPUS="${F_CORPUS}" WOBBET_FUZZ_NAME=${name})
  endif()
endfunction()

# wobbet_fuzz_list(): writes fuzz_harnesses.txt in the build folder, one
# harness a line (name, program, seed corpus, tab-separated), so that
# scripts/fuzz.sh builds and runs every harness the build declares.
function(wobbet_fuzz_list)
  get_property(harnesses GLOBAL PROPERTY WOBBET_FUZZ_HARNESSES)
  list(JOIN harnesses "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_harnesses.txt CONTENT "${content}\n")
endfunction()
