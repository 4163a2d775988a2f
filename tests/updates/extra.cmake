# A stand-in for the installation's watcher program, built under the real
# program's file name in a folder of its own (the watcher journeys use it
# too). Its source is a .cc file so that the folder glob of the test program
# skips it.
add_executable(fake_quillo_watcher ${CMAKE_CURRENT_SOURCE_DIR}/updates/tools/fake_watcher.cc)
set_target_properties(fake_quillo_watcher PROPERTIES
    OUTPUT_NAME QuilloWatcher
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_watcher)
target_link_libraries(fake_quillo_watcher PRIVATE app Qt6::Network)
add_dependencies(${target} fake_quillo_watcher)
# Named through the environment, not compiled in: the program's objects stay
# the same in every clone.
set(test_environment "${test_environment};QUILLO_FAKE_WATCHER=$<TARGET_FILE:fake_quillo_watcher>")
