# Configures (once) and builds the Win32 runner with mingw-w64 in a sub-build
# folder; later runs only rebuild what changed. Run with
#   cmake -DSOURCE_DIR=<repo> -DBINARY_DIR=<sub-build> -P build_win32_runner.cmake
if(NOT EXISTS ${BINARY_DIR}/build.ninja)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/src/runner/win32 -B ${BINARY_DIR} -G Ninja
                -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64.cmake
                -DCMAKE_BUILD_TYPE=Release
        RESULT_VARIABLE configured)
    if(NOT configured EQUAL 0)
        message(FATAL_ERROR "configuring the Win32 runner failed")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} -j 2 RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building the Win32 runner failed")
endif()
foreach(artifact quillo.exe data/app.so)
    if(NOT EXISTS ${BINARY_DIR}/${artifact})
        message(FATAL_ERROR "the Win32 build did not produce ${artifact}")
    endif()
endforeach()
