# The contact and group pages in a real window (Xvfb); screenshots with
# QUILLO_SCREENSHOT_DIR.
add_test(NAME contacts_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/contacts/real_window.sh $<TARGET_FILE:tests_contacts>)
set_tests_properties(contacts_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
