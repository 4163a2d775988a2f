# The composer in a real window (Xvfb), English and Hungarian.
add_test(NAME composer_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/composer/real_window.sh $<TARGET_FILE:tests_composer>)
set_tests_properties(composer_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
