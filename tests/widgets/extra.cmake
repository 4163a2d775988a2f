# The widget gallery in real X windows at scale 1 and 2.
add_test(NAME widgets_real_window_gallery
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/widgets/real_window_gallery.sh $<TARGET_FILE:tests_widgets>)
set_tests_properties(widgets_real_window_gallery PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
