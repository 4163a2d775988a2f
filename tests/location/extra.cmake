# The daily walk's day and poll period in a time zone half an hour off the
# hour and west of UTC.
add_test(NAME location_local_zone
    COMMAND tests_location --gtest_filter=KittenSystemZoneTest.*:KittenTextsTest.*)
set_tests_properties(location_local_zone PROPERTIES
    ENVIRONMENT "TZ=America/St_Johns;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
    TIMEOUT 120)
