# Reference images of the receipt ticks, compiled into the test program.
file(GLOB receipt_refs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/message_text/reference/*.png)
if(receipt_refs)
    qt_add_resources(${target} receipt_refs
        PREFIX /receipt_refs
        BASE ${CMAKE_CURRENT_SOURCE_DIR}/message_text/reference
        FILES ${receipt_refs})
endif()
