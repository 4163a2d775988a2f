# The Secret Service tests need a D-Bus session with a keyring of their own.
add_test(NAME secure_storage_secret_service
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/platform/run_with_secret_service.sh
            $<TARGET_FILE:${target}>)
set_tests_properties(secure_storage_secret_service PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The Win32 layers (the DPAPI store, the upload sender's Winsock writes, the
# notification-area balloons, the process figures, the Explorer hand-over of
# shared files, the watcher's tools and hand-off blob) are Qt-free and cross-compiled with mingw-w64,
# each with a console check program ...
add_test(NAME win32_layers_mingw
    COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/platform/build_win32_checks.sh
            ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/win32_layers)
set_tests_properties(win32_layers_mingw PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_SETUP win32_layers)

# ... that runs under Wine where it is installed.
foreach(check IN ITEMS
        "secure_storage_win32_wine|dpapi_store_check|dpapi store: ok|"
        "upload_sender_win32_wine|direct_socket_check|direct socket: ok|"
        "notifications_win32_wine|balloon_notifier_check|balloon notifier: ok|xvfb"
        "process_stats_win32_wine|process_stats_check|process stats: ok|"
        "share_layer_win32_wine|explorer_selection_check|explorer selection: ok|"
        "watcher_win32_wine|watcher_tools_check|watcher tools: ok|")
    string(REPLACE "|" ";" parts "${check}")
    list(GET parts 0 test_name)
    list(GET parts 1 program)
    list(GET parts 2 ok_line)
    list(GET parts 3 display)
    add_test(NAME ${test_name}
        COMMAND ${test_launcher} ${CMAKE_CURRENT_SOURCE_DIR}/platform/run_win32_check.sh
                ${CMAKE_CURRENT_BINARY_DIR}/win32_layers ${program} ${ok_line} ${display})
    set_tests_properties(${test_name} PROPERTIES
        FIXTURES_REQUIRED win32_layers SKIP_RETURN_CODE 77 TIMEOUT 300
        RESOURCE_LOCK win32_layers_wineprefix)
endforeach()
