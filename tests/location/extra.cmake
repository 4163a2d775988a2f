# The daily walk's day and poll period in a time zone half an hour off the
# hour and west of UTC.
add_test(NAME location_local_zone
    COMMAND tests_location --gtest_filter=KittenSystemZoneTest.*:KittenTextsTest.*)
set_tests_properties(location_local_zone PROPERTIES
    ENVIRONMENT "TZ=America/St_Johns;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
    TIMEOUT 120)

# The tile map in a real window under Xvfb.
add_test(NAME location_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/location/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(location_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
