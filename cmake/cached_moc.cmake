# AUTOMOC runs moc through cmake/cached_moc.py, which hands back moc's earlier
# output when nothing moc reads changed: a fresh clone otherwise runs moc for
# every header with Q_OBJECT, most of a warm build's time (the script says
# how it knows that nothing changed). Every target of the build that uses
# AUTOMOC gets it, once all directories have been read.
function(quillo_cached_moc)
    find_program(QUILLO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(QUILLO_PYTHON3 python3 REQUIRED)
    get_target_property(qt_moc Qt6::moc LOCATION)
    set(wrapper ${CMAKE_BINARY_DIR}/cached_moc)
    set(script ${CMAKE_SOURCE_DIR}/cmake/cached_moc.py)
    # -S: no site packages to look through, a few milliseconds less per header.
    file(CONFIGURE OUTPUT ${wrapper} CONTENT [[#!/bin/sh
exec "@QUILLO_PYTHON3@" -S "@script@" "@CMAKE_SOURCE_DIR@" "@CMAKE_BINARY_DIR@" "@qt_moc@" "$@"
]] @ONLY)
    file(CHMOD ${wrapper} FILE_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    cmake_language(EVAL CODE "
        cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
            CALL _quillo_cached_moc_in [[${CMAKE_SOURCE_DIR}]] [[${wrapper}]])")
endfunction()

function(_quillo_cached_moc_in directory wrapper)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(chosen ${target} AUTOMOC_EXECUTABLE)
        if(automoc AND NOT chosen)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _quillo_cached_moc_in(${subdirectory} ${wrapper})
    endforeach()
endfunction()
