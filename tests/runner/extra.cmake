# The runner's tests use the Linux host library, and a stub engine that stands
# in for the client library when start-up has to fail.
target_link_libraries(${target} PRIVATE runner_linux)

add_library(quillo_stub_engine MODULE ${CMAKE_SOURCE_DIR}/src/runner/stub_engine/stub_engine.cpp)
target_include_directories(quillo_stub_engine PRIVATE ${CMAKE_SOURCE_DIR}/src/bridge)
set_target_properties(quillo_stub_engine PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(${target} quillo_stub_engine quillo)
target_compile_definitions(${target} PRIVATE
    QUILLO_STUB_ENGINE_PATH="$<TARGET_FILE:quillo_stub_engine>"
    QUILLO_RUNNER_PATH="$<TARGET_FILE:quillo>")

# The Win32 runner keeps building: cross-compile it with mingw-w64 in a
# sub-build that is reused across runs.
add_test(NAME runner_win32_mingw_build
    COMMAND ${CMAKE_COMMAND}
        -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
        -DBINARY_DIR=${CMAKE_BINARY_DIR}/win32-runner
        -P ${CMAKE_SOURCE_DIR}/cmake/build_win32_runner.cmake)
set_tests_properties(runner_win32_mingw_build PROPERTIES TIMEOUT 600)
set_tests_properties(runner_win32_mingw_build PROPERTIES FIXTURES_SETUP win32_runner)

# Where Wine is installed, the cross-built runner is also started.
add_test(NAME runner_win32_wine_smoke
    COMMAND ${CMAKE_SOURCE_DIR}/tests/runner/wine_smoke.sh ${CMAKE_BINARY_DIR}/win32-runner)
set_tests_properties(runner_win32_wine_smoke PROPERTIES
    FIXTURES_REQUIRED win32_runner SKIP_RETURN_CODE 77 TIMEOUT 300)
