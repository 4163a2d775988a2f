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

# A stand-in for the installation's updater: it records how it was started,
# waits for the client's process to end and leaves a marker. Built under the
# real program's file name in a folder of its own; every test copies it into
# an install folder of its own.
add_executable(fake_quillo_updater ${CMAKE_CURRENT_SOURCE_DIR}/updates/tools/fake_updater.cc)
set_target_properties(fake_quillo_updater PROPERTIES
    OUTPUT_NAME quillo_updater
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_updater)
target_link_libraries(fake_quillo_updater PRIVATE Qt6::Core)
add_dependencies(${target} fake_quillo_updater)
set(test_environment "${test_environment};QUILLO_FAKE_UPDATER=$<TARGET_FILE:fake_quillo_updater>")

# The client's update feature as a process of its own, for the tests that
# need the client to end as it does after the hand-off.
add_executable(update_client_child ${CMAKE_CURRENT_SOURCE_DIR}/updates/tools/update_client.cc)
set_target_properties(update_client_child PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/update_client)
target_link_libraries(update_client_child PRIVATE app Qt6::Network)
add_dependencies(${target} update_client_child)
set(test_environment "${test_environment};QUILLO_UPDATE_CLIENT=$<TARGET_FILE:update_client_child>")

# The update page in every phase in a real window under Xvfb, both languages.
add_test(NAME updates_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/updates/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(updates_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
