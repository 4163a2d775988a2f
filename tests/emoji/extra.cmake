# The emoji in a real window (Xvfb): plays once, rests, replays on a tap and
# draws nothing at rest.
add_test(NAME emoji_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/emoji/real_window.sh $<TARGET_FILE:tests_emoji>)
set_tests_properties(emoji_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
