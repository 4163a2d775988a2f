# The fun facts' line counting, run by CMake itself on files it writes.
add_test(NAME settings_fun_facts_line_count
    COMMAND ${CMAKE_COMMAND} -DFUN_FACTS_SCRIPT=${CMAKE_SOURCE_DIR}/cmake/fun_facts.cmake
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/fun_facts_line_count
        -P ${CMAKE_CURRENT_SOURCE_DIR}/settings/fun_facts_line_count_test.cmake)
