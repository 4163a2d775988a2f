#!/usr/bin/env bash
# Runs one test's command line. When QUILLO_TEST_CPU_LOG names a file
# (scripts/ci-budget sets it), it also appends one line to it: the wall
# seconds, the user and system CPU seconds of the command and of everything it
# waited for (dev servers, X servers), then the command line. Otherwise it only
# hands over to the command.
if [ -z "${QUILLO_TEST_CPU_LOG:-}" ] || [ ! -x /usr/bin/time ]; then exec "$@"; fi
figures=$(mktemp)
/usr/bin/time -q -o "$figures" -f "%e %U %S" "$@"
status=$?
# One short write per line, so that tests ending at once do not mix lines.
printf '%s %s\n' "$(tail -n 1 "$figures")" "$*" >>"$QUILLO_TEST_CPU_LOG"
rm -f "$figures"
exit "$status"
