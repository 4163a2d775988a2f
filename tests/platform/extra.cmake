# The Secret Service tests need a D-Bus session with a keyring of their own.
add_test(NAME secure_storage_secret_service
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/run_with_secret_service.sh
            $<TARGET_FILE:${target}>)
set_tests_properties(secure_storage_secret_service PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The Win32 (DPAPI) store is Qt-free and cross-compiled with mingw-w64.
add_test(NAME secure_storage_win32_mingw
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/build_win32_store.sh
            ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/secure_storage_win32)
set_tests_properties(secure_storage_win32_mingw PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
set_tests_properties(secure_storage_win32_mingw PROPERTIES FIXTURES_SETUP win32_store)

# ... and run under Wine where it is installed.
add_test(NAME secure_storage_win32_wine
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/run_win32_store.sh
            ${CMAKE_CURRENT_BINARY_DIR}/secure_storage_win32)
set_tests_properties(secure_storage_win32_wine PROPERTIES
    FIXTURES_REQUIRED win32_store SKIP_RETURN_CODE 77 TIMEOUT 300)
