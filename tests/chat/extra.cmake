# The chat screen's day chips in a time zone away from UTC.
add_test(NAME chat_local_day
    COMMAND tests_chat --gtest_filter=ChatScreenModelTest.DayChipsFollowTheLocalDay)
set_tests_properties(chat_local_day PROPERTIES
    ENVIRONMENT "TZ=America/New_York;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
    TIMEOUT 120)
# The chat screen in a real window (Xvfb), in the same zone; screenshots with
# QUILLO_SCREENSHOT_DIR.
add_test(NAME chat_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/chat/real_window.sh $<TARGET_FILE:tests_chat>)
set_tests_properties(chat_real_window PROPERTIES
    ENVIRONMENT "TZ=America/New_York" SKIP_RETURN_CODE 77 TIMEOUT 300)
# Leaving a chat or closing the client while a send waits, under the address
# sanitizer (a sub-build of the client and this program).
add_test(NAME chat_send_safety_asan
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/chat/asan_send_safety.sh
            ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/asan)
set_tests_properties(chat_send_safety_asan PROPERTIES TIMEOUT 3600 SKIP_RETURN_CODE 77)
# The same tests under valgrind's memcheck on the normal build, in every run:
# the sanitizer sub-build doubles the build, memcheck costs about a minute.
add_test(NAME chat_send_safety_memcheck
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/chat/memcheck_send_safety.sh
            $<TARGET_FILE:tests_chat> $<TARGET_FILE:tests_e2e>)
set_tests_properties(chat_send_safety_memcheck PROPERTIES TIMEOUT 900)
