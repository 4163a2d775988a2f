# Lines as an editor counts them, whatever the file's last character: the
# fun facts' figures are made with this count while configuring.
include(${FUN_FACTS_SCRIPT})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(failures 0)
function(expect_lines name content expected)
    file(WRITE ${WORK_DIR}/${name} "${content}")
    quillo_count_lines(${WORK_DIR}/${name} counted)
    if(NOT counted EQUAL expected)
        message(SEND_ERROR "${name}: counted ${counted} lines, expected ${expected}")
    endif()
endfunction()

expect_lines(empty "" 0)
expect_lines(one_line_no_newline "int x;" 1)
expect_lines(one_line "int x;\n" 1)
expect_lines(blank_lines_count "a\n\n\nb\n" 4)
expect_lines(last_line_unterminated "a\nb" 2)
expect_lines(crlf "a\r\nb\r\n" 2)
expect_lines(semicolons_and_brackets "a;b;[[c]]\n}\n" 2)
expect_lines(only_newline "\n" 1)
