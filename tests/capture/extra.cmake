# The paste test needs a real X server: a second X client (clipboard_offer)
# owns the clipboard under Xvfb while the test program reads it. Its source
# is a .cc file so that the folder glob of the test program skips it.
add_executable(clipboard_offer ${CMAKE_CURRENT_SOURCE_DIR}/capture/tools/clipboard_offer.cc)
target_link_libraries(clipboard_offer PRIVATE Qt6::Gui)
add_dependencies(${target} clipboard_offer)
add_test(NAME capture_clipboard_x11
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/capture/clipboard_x11.sh
            $<TARGET_FILE:${target}> $<TARGET_FILE:clipboard_offer>)
set_tests_properties(capture_clipboard_x11 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
# The crop and draw editors in a real window (Xvfb); screenshots with
# QUILLO_SCREENSHOT_DIR.
add_test(NAME capture_editors_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/capture/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(capture_editors_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
