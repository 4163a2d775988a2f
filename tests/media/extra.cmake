# The clipboard test needs a real X server: the test program copies under
# Xvfb and a second X client (clipboard_urls) reads the selection back. Its
# source is a .cc file so that the folder glob of the test program skips it.
add_executable(clipboard_urls ${CMAKE_CURRENT_SOURCE_DIR}/media/tools/clipboard_urls.cc)
target_link_libraries(clipboard_urls PRIVATE Qt6::Gui)
add_dependencies(${target} clipboard_urls)
add_test(NAME media_clipboard_x11
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/media/clipboard_x11.sh $<TARGET_FILE:${target}>
            $<TARGET_FILE:clipboard_urls>)
set_tests_properties(media_clipboard_x11 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# The gallery and the bubble pictures in a real window (Xvfb); screenshots
# with QUILLO_SCREENSHOT_DIR.
add_test(NAME media_real_window
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/media/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(media_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The gallery's tests compile on their own: their file-local helpers share
# names with other files of this program.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/media/media_gallery_test.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
