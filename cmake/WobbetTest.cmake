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
  list(APPEND props LABELS "${subsystem};${T_LABELS}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()
