# The bubble views in a real window under Xvfb, at scale 1 and 2.
add_test(NAME bubble_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/bubble/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(bubble_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
