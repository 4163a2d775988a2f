# Local times in a zone away from UTC, so that a time read with its zone and
# one read as local come apart.
set(test_environment "TZ=Europe/Budapest;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
