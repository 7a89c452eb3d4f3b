#!/usr/bin/env bash
# Rides the fixed seeded races (tests/fixtures/fixed-races.txt) side by side with the given race
# simulator, e.g. a Release build's, and checks the state hash each ends in. The table's rules
# are those of tests/tools/FixedRaceTable.h, which the test suite's own run of the table uses.
#
#   scripts/fixed-races.sh RACESIM_BINARY [TABLE]
#
# Exits 0 when every race ends in its recorded hash; 1 naming each race whose hash differs or
# that did not run to its hash; 2 for a bad command line or a bad table, before any race rides.
# TAVRIN_CONTENT_DIR sets another content folder (default the checkout's own).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    echo "usage: $0 RACESIM_BINARY [TABLE]" >&2
    echo "  RACESIM_BINARY  a race simulator (tools/racesim/racesim of a build folder)" >&2
    echo "  TABLE           the fixed races (default tests/fixtures/fixed-races.txt)" >&2
    exit 2
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    usage
fi
bin=$1
table=${2:-$root/tests/fixtures/fixed-races.txt}
if [ ! -f "$bin" ] || [ ! -x "$bin" ]; then
    echo "$0: no race simulator at $bin" >&2
    usage
fi
if [ ! -f "$table" ] || [ ! -r "$table" ]; then
    echo "$table: cannot be read" >&2
    exit 2
fi
max_bytes=65536
size=$(stat -c %s -- "$table")
if [ "$size" -gt "$max_bytes" ]; then
    echo "$table: $size bytes, more than a table of $max_bytes" >&2
    exit 2
fi
# Bash drops NUL bytes as it reads; the table must not have any.
if [ "$(tr -d '\000' <"$table" | wc -c)" -ne "$size" ]; then
    echo "$table: a control character (NUL) in the table" >&2
    exit 2
fi

# The letter and digit classes below mean ASCII only; the races ride in the caller's locale.
had_lc_all=${LC_ALL+set}
saved_lc_all=${LC_ALL-}
LC_ALL=C

number=0
fault() {
    echo "$table:$number: $1" >&2
    exit 2
}

# Why the race simulator would refuse the arguments, as it words it; nothing when it would not.
refusal() {
    local name value
    while [ $# -gt 0 ]; do
        name=$1
        case $name in
        --seed | --riders | --format | --race | --route) ;;
        *)
            echo "unknown option $name"
            return
            ;;
        esac
        if [ $# -lt 2 ]; then
            echo "missing value for $name"
            return
        fi
        value=$2
        shift 2
        case $name in
        --seed)
            # Twenty digits compare as text the way they compare as numbers.
            # shellcheck disable=SC2071
            if ! [[ $value =~ ^[0-9]{1,20}$ ]] ||
                { [ ${#value} -eq 20 ] && [[ $value > 18446744073709551615 ]]; }; then
                echo "--seed takes a whole number, not $value"
                return
            fi
            ;;
        --riders)
            if ! [[ $value =~ ^[0-9]{1,9}$ ]] || ((10#$value < 1 || 10#$value > 500)); then
                echo "--riders takes a whole number from 1 to 500, not $value"
                return
            fi
            ;;
        --format)
            if [ "$value" != road ] && [ "$value" != tt ]; then
                echo "--format is road or tt, not $value"
                return
            fi
            ;;
        esac
    done
}

names=()
arg_lines=()
hashes=()
control=$'[\x01-\x08\x0a-\x1f\x7f]'
while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    if [[ $line =~ $control ]]; then
        fault "a control character (a carriage return of CRLF line ends?) in the line"
    fi
    read -ra words <<<"$line"
    if [ ${#words[@]} -eq 0 ] || [[ ${words[0]} == \#* ]]; then
        continue
    fi
    if [ ${#words[@]} -lt 3 ]; then
        fault "a race is NAME ARG... HASH"
    fi
    name=${words[0]}
    hash=${words[${#words[@]} - 1]}
    args=("${words[@]:1:${#words[@]}-2}")
    if ! [[ $name =~ ^[A-Za-z0-9][A-Za-z0-9_-]*$ ]]; then
        fault "the name $name is not letters, digits, - and _ starting with a letter or digit"
    fi
    for earlier in "${names[@]}"; do
        [ "$earlier" != "$name" ] || fault "the name $name is taken by an earlier race"
    done
    if ! [[ $hash =~ ^[0-9a-f]{16}$ ]]; then
        fault "the last word $hash is not a state hash of 16 lower-case hex digits"
    fi
    for arg in "${args[@]}"; do
        if ! [[ $arg =~ ^[A-Za-z0-9._-]+$ ]]; then
            fault "the argument $arg is not letters, digits, ., - and _"
        fi
        if [ "$arg" = --threaded ]; then
            fault "--threaded leaves the deterministic path; a fixed race cannot use it"
        fi
    done
    reason=$(refusal "${args[@]}")
    [ -z "$reason" ] || fault "the race simulator would refuse it: $reason"
    names+=("$name")
    arg_lines+=("${args[*]}")
    hashes+=("$hash")
done <"$table"
if [ ${#names[@]} -eq 0 ]; then
    echo "$table: no race in the table" >&2
    exit 2
fi

if [ -n "$had_lc_all" ]; then
    LC_ALL=$saved_lc_all
else
    unset LC_ALL
fi
export TAVRIN_CONTENT_DIR=${TAVRIN_CONTENT_DIR:-$root/content}

out=$(mktemp -d "${TMPDIR:-/tmp}/fixed-races.XXXXXX")
trap 'rm -rf "$out"' EXIT

# Each race is a process of its own and writes its own files.
for i in "${!names[@]}"; do
    (
        read -ra args <<<"${arg_lines[$i]}"
        start=$(date +%s%N)
        if "$bin" "${args[@]}" >"$out/$i.out" 2>"$out/$i.err"; then
            rc=0
        else
            rc=$?
        fi
        echo "$rc $(($(date +%s%N) - start))" >"$out/$i.done"
    ) &
done
wait

echo "fixed races with $bin"
changed=()
failed=()
for i in "${!names[@]}"; do
    read -r rc nanos <"$out/$i.done"
    seconds=$(awk -v n="$nanos" 'BEGIN { printf "%.1f", n / 1e9 }')
    last=$(tail -n 1 "$out/$i.out")
    if [ "$rc" -ne 0 ] || ! [[ $last =~ ^state-hash:\ ([0-9a-f]{16})$ ]]; then
        printf 'FAILED   %-16s racesim %s exited with %s after %s s\n' "${names[$i]}" \
            "${arg_lines[$i]}" "$rc" "$seconds"
        tail -n 5 "$out/$i.err" | sed 's/^/    /'
        failed+=("${names[$i]}")
    elif [ "${BASH_REMATCH[1]}" != "${hashes[$i]}" ]; then
        printf 'CHANGED  %-16s %s, recorded %s  (%s s)  racesim %s\n' "${names[$i]}" \
            "${BASH_REMATCH[1]}" "${hashes[$i]}" "$seconds" "${arg_lines[$i]}"
        grep '^summary: ' "$out/$i.out" | sed 's/^/    /' || true
        changed+=("${names[$i]}")
    else
        printf 'ok       %-16s %s  (%s s)\n' "${names[$i]}" "${hashes[$i]}" "$seconds"
    fi
done
if [ ${#changed[@]} -gt 0 ]; then
    echo "behaviour changed in: ${changed[*]}" >&2
    echo "  Update their hashes in $table only in a commit that means to change behaviour," >&2
    echo "  and say in it why the races ride differently." >&2
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "did not run to a state hash: ${failed[*]}" >&2
fi
[ ${#changed[@]} -eq 0 ] && [ ${#failed[@]} -eq 0 ]
