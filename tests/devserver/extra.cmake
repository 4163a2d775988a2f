# The dev server's own self-test (Node + the socket.io client package): the
# realtime handshake, acknowledgements and socket test controls.
find_program(QUILLO_NODE_EXECUTABLE NAMES node nodejs REQUIRED)
add_test(NAME devserver_selftest
    COMMAND ${test_launcher} ${QUILLO_NODE_EXECUTABLE} --test ${CMAKE_SOURCE_DIR}/devserver/selftest.js
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/devserver)
set_tests_properties(devserver_selftest PROPERTIES TIMEOUT 120)

# The upload routes' byte handling: multipart bodies cut at every size, a
# session's chunks hashed as they come.
add_test(NAME devserver_upload_selftest
    COMMAND ${test_launcher} ${QUILLO_NODE_EXECUTABLE} --test ${CMAKE_SOURCE_DIR}/devserver/upload_selftest.js
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/devserver)
set_tests_properties(devserver_upload_selftest PROPERTIES TIMEOUT 120)
