#!/usr/bin/env bash
# The send-safety tests of the chat program under the address sanitizer: a
# sub-build of the client and its chat tests with -fsanitize=address
# (configured once, later runs rebuild only what changed, the compiler cache
# shares the unchanged rest), then the tests that leave a chat or close the
# client while a delivery still waits, and the link-device screen left while
# its code is sealed. A use after free fails them.
# Usage: <repo> <sub-build folder>. The sub-build is a whole second build of
# the client, so it runs when QUILLO_ASAN_SUBBUILD=1 asks for it.
set -euo pipefail
src=$1
out=$2
if [[ ${QUILLO_ASAN_SUBBUILD:-0} != 1 ]]; then
    echo "SKIP: set QUILLO_ASAN_SUBBUILD=1 to build and run the sanitizer sub-build"
    exit 77
fi
flags="-O0 -g0 -fsanitize=address -fno-omit-frame-pointer"
if [[ ! -f $out/build.ninja ]]; then
    cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address \
        -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address \
        -DQUILLO_BUILD_BENCH=OFF >/dev/null
fi
nice cmake --build "$out" --target tests_chat tests_e2e -j "${QUILLO_ASAN_JOBS:-2}" >"$out/build.log" 2>&1 ||
    { tail -50 "$out/build.log"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0:detect_odr_violation=0:halt_on_error=1:abort_on_error=1
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
"$out/tests/tests_chat" \
    --gtest_filter='SendSafetyTest.LeavingTheChatWhileTheAcknowledgementIsWithheld:SendSafetyTest.ClosingTheClientWhileTheAcknowledgementIsWithheld'
exec "$out/tests/tests_e2e" \
    --gtest_filter='LinkDeviceScreenTest.LeavingWhileTheCodeIsSealedAndTheVaultAskedTouchesNothingOfIt'
