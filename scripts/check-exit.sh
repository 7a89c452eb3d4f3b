#!/usr/bin/env bash
# Runs a program and checks its exit code and what it prints: standard output for a code of
# 0, standard error otherwise.
# Usage: scripts/check-exit.sh CODE "WORD ..." PROGRAM [ARGUMENTS...]
set -uo pipefail
expected=$1 words=$2
shift 2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err" </dev/null
code=$?
shown=$err
[ "$expected" -eq 0 ] && shown=$out
status=0
if [ "$code" -ne "$expected" ]; then
    echo "check-exit: $* exited $code, not $expected" >&2
    status=1
fi
for word in $words; do
    if ! grep -qF -- "$word" "$shown"; then
        echo "check-exit: $* did not print \"$word\"" >&2
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "--- standard output:" >&2; cat "$out" >&2
    echo "--- standard error:" >&2; cat "$err" >&2
fi
exit "$status"
