# The upload views' screenshots again in a real X window (Xvfb, xcb platform).
add_test(NAME upload_views_x11
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/upload/views_x11.sh $<TARGET_FILE:${target}>)
set_tests_properties(upload_views_x11 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
