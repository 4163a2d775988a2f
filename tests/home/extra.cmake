# The home's screens in a real window (Xvfb); screenshots with
# QUILLO_SCREENSHOT_DIR.
add_test(NAME home_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/home/real_window.sh $<TARGET_FILE:tests_home>)
set_tests_properties(home_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
