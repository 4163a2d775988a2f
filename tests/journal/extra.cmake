# The journal's screens in a real window (Xvfb); screenshots with
# QUILLO_SCREENSHOT_DIR.
add_test(NAME journal_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/journal/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(journal_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
