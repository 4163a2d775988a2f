# A real desktop notification: Xvfb, a D-Bus session of its own and the dunst
# notification daemon.
add_test(NAME notifications_freedesktop_desktop
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/notifications/run_with_notification_daemon.sh
            $<TARGET_FILE:${target}>)
set_tests_properties(notifications_freedesktop_desktop PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
