add_test(NAME quillo_real_window_startup
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/root/real_window_startup.sh ${QUILLO_BIN_DIR})
set_tests_properties(quillo_real_window_startup PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)

# The same window under a window manager, moved and resized by xdotool.
add_test(NAME quillo_real_window_frame
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/root/real_window_frame.sh ${QUILLO_BIN_DIR})
set_tests_properties(quillo_real_window_frame PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
