# The codec fuzz test once more under the address and undefined-behaviour
# sanitizers, without Qt, so a read past the end fails the run.
add_executable(codec_fuzz_sanitized
    ${CMAKE_CURRENT_SOURCE_DIR}/bridge/codec_fuzz_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/bridge/codec_test.cpp
    ${CMAKE_SOURCE_DIR}/src/bridge/standard_codec.cpp)
target_include_directories(codec_fuzz_sanitized PRIVATE ${CMAKE_SOURCE_DIR}/src/bridge)
# Outside Debug builds line tables only: enough for the sanitizers' reports.
target_compile_options(codec_fuzz_sanitized PRIVATE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    $<$<NOT:$<CONFIG:Debug>>:-g1>)
target_link_options(codec_fuzz_sanitized PRIVATE -fsanitize=address,undefined)
target_link_libraries(codec_fuzz_sanitized PRIVATE GTest::gtest GTest::gtest_main)
set_target_properties(codec_fuzz_sanitized PROPERTIES AUTOMOC OFF)
add_test(NAME codec_fuzz_sanitized COMMAND ${test_launcher} $<TARGET_FILE:codec_fuzz_sanitized>)
set_tests_properties(codec_fuzz_sanitized PROPERTIES TIMEOUT 300)
