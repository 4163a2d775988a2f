# Reference images of the receipt ticks, compiled into the test program.
file(GLOB receipt_refs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/message_text/reference/*.png)
if(receipt_refs)
    qt_add_resources(${target} receipt_refs
        PREFIX /receipt_refs
        BASE ${CMAKE_CURRENT_SOURCE_DIR}/message_text/reference
        FILES ${receipt_refs})
endif()

# The same views in a real window under Xvfb, at scale 1 and 2.
add_test(NAME message_text_real_window
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/message_text/real_window.sh $<TARGET_FILE:${target}>)
set_tests_properties(message_text_real_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
# One process per test: run all in one process, these view tests once ended in
# a crash in ParagraphTest.UnicodeEmojiTakeTheirOwnSize that no single test shows.
set(test_each_in_own_process ON)
