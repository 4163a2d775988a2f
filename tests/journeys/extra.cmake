# Each journey runs in an X server of its own (in_xvfb.sh), with the window
# the client uses on a desktop; a journey may take a while under load.
set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/journeys/in_xvfb.sh
    TEST_LAUNCHER ${CMAKE_CURRENT_SOURCE_DIR}/journeys/in_xvfb.sh)
set(test_environment "QT_QPA_PLATFORM=xcb")
set(test_timeout 600)
set(test_properties SKIP_RETURN_CODE 77)
# A journey starts the whole client in a fresh home and a freshly reset dev
# server (Journey::SetUp), and ends it (TearDown); what a process starts once
# (the program, its X server, the dev server) costs more than a short journey
# itself, so a process runs a few journeys of one suite, one after another.
# Four keep the longest group within a few minutes on a busy machine.
set(test_group_size 4)

# The gallery's journeys again, in one process: an app started after another
# one there opens the media cache afresh in its own folder.
add_test(NAME journeys_gallery_one_process
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/journeys/in_xvfb.sh $<TARGET_FILE:${target}>
            --gtest_filter=GalleryJourney.*)
set_tests_properties(journeys_gallery_one_process PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600 ENVIRONMENT QT_QPA_PLATFORM=xcb)

# Journeys draw on Qt's basic render loop (in_xvfb.sh says why); the client on
# a desktop draws on the threaded one. A settled window must draw nothing on
# that loop too.
add_test(NAME journeys_idle_threaded_render_loop
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/journeys/in_xvfb.sh $<TARGET_FILE:${target}>
            --gtest_filter=IdleJourney.*)
set_tests_properties(journeys_idle_threaded_render_loop PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=xcb;QSG_RENDER_LOOP=threaded")

# The watcher journeys start the fake watcher program (tests/updates) from
# its folder beside the test programs.
add_dependencies(${target} fake_quillo_watcher)

# The update journeys hand the download to the fake updater (tests/updates).
add_dependencies(${target} fake_quillo_updater)
