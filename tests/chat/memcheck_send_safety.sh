#!/usr/bin/env bash
# The send-safety tests of the chat program and the link-device screen under
# valgrind's memcheck, on the normal build: leaving a chat or closing the
# client while a delivery still waits, and leaving the screen while its code is
# sealed. A plain run of these tests passes even when a coroutine resumes on a
# controller that is gone; memcheck sees the read of freed memory and fails.
# Usage: <tests_chat> <tests_e2e>.
set -euo pipefail
chat=$1
e2e=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v valgrind >/dev/null; then
    echo "valgrind is missing: scripts/setup installs it" >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
# The script engine's compiled code is invisible to memcheck; interpreting
# keeps every access checked.
export QV4_FORCE_INTERPRETER=1
memcheck() {
    valgrind --tool=memcheck --error-exitcode=9 --leak-check=no \
        --suppressions="$here/memcheck.supp" -q "$@"
}
QUILLO_TEST_WAIT_STRETCH=5 memcheck "$chat" \
    --gtest_filter='SendSafetyTest.LeavingTheChatWhileTheAcknowledgementIsWithheld:SendSafetyTest.ClosingTheClientWhileTheAcknowledgementIsWithheld'
QUILLO_TEST_WAIT_STRETCH=20 memcheck "$e2e" \
    --gtest_filter='LinkDeviceScreenTest.LeavingWhileTheCodeIsSealedAndTheVaultAskedTouchesNothingOfIt'
