#!/usr/bin/env bash
# The tactics check: rides one race over seeds 1..SEEDS with the Release race simulator
# (build/rel), JOBS races side by side, and prints who wins by rider type and how far the
# field is spread at the finish, then one row per race. A group at the finish is a chain of
# riders each at most a second behind the one ahead.
#
#   scripts/tactics-report.sh RACE SEEDS JOBS
#
# RIDERS sets the field (default 150), RACESIM another race simulator, TAVRIN_CONTENT_DIR
# another content folder (default the checkout's own).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    echo "usage: $0 RACE SEEDS JOBS" >&2
    echo "  RACE   a one-day race's record id, e.g. RidersParadise-Classic" >&2
    echo "  SEEDS  races to ride, seeds 1 to SEEDS (1 to 10000)" >&2
    echo "  JOBS   races ridden side by side (1 to 64)" >&2
    exit 2
}

# A whole number within [1, max], nothing else.
whole() {
    [[ $1 =~ ^[1-9][0-9]*$ ]] && ((${#1} <= 6 && $1 <= $2))
}

[ $# -eq 3 ] || usage
race=$1
seeds=$2
jobs=$3
riders=${RIDERS:-150}
[[ $race =~ ^[A-Za-z0-9._-]+$ ]] || { echo "RACE is a record id, not '$race'" >&2; usage; }
whole "$seeds" 10000 || { echo "SEEDS takes a whole number from 1 to 10000, not '$seeds'" >&2; usage; }
whole "$jobs" 64 || { echo "JOBS takes a whole number from 1 to 64, not '$jobs'" >&2; usage; }
whole "$riders" 500 || { echo "RIDERS takes a whole number from 1 to 500, not '$riders'" >&2; exit 2; }

bin=${RACESIM:-$root/build/rel/tools/racesim/racesim}
if [ ! -x "$bin" ]; then
    echo "no race simulator at $bin; build it with" >&2
    echo "  cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/rel --target racesim" >&2
    exit 1
fi
export TAVRIN_CONTENT_DIR=${TAVRIN_CONTENT_DIR:-$root/content}

out=$(mktemp -d "${TMPDIR:-/tmp}/tactics-report.XXXXXX")
trap 'rm -rf "$out"' EXIT

# Each race writes its own files; a failed one is listed and the rest still count.
export bin race riders out
seq 1 "$seeds" | xargs -P "$jobs" -I{} sh -c \
    '"$bin" --seed "$1" --riders "$riders" --race "$race" >"$out/$1.out" 2>"$out/$1.err" ||
     echo "$1" >>"$out/failed"' _ {}

if [ -s "$out/failed" ]; then
    for seed in $(sort -n "$out/failed"); do
        echo "seed $seed failed:" >&2
        tail -n 5 "$out/$seed.err" >&2
    done
fi
cat "$out"/*.out 2>/dev/null | grep '^summary: ' >"$out/summaries" || true
ridden=$(wc -l <"$out/summaries")
if [ "$ridden" -eq 0 ]; then
    echo "no race finished with a summary" >&2
    exit 1
fi

# The values of one key over every race, one a line ("-" and missing values left out).
values() {
    awk -v key="$1" '{
        for (i = 2; i <= NF; ++i) {
            n = index($i, "=")
            if (substr($i, 1, n - 1) == key && substr($i, n + 1) != "-")
                print substr($i, n + 1)
        }
    }' "$out/summaries"
}

# Median, smallest and largest of numbers read one a line, as "median min-max".
stats() {
    sort -g | awk '{ v[NR] = $1 }
        END {
            if (NR == 0) { print "-"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%g %g-%g\n", m, v[1], v[NR]
        }'
}

echo "## $race: $ridden races of $riders riders (seeds 1-$seeds)"
echo
echo "Wins by rider type"
printf '%-14s %5s %7s %9s\n' "type" "wins" "share" "of field"
for type in Sprinter Climber Puncheur Rouler TimeTriallist AllRounder; do
    wins=$(values winner_type | grep -cx "$type" || true)
    field=$(values "field_$type" | awk '{ s += $1 } END { print s + 0 }')
    total=$(values riders | awk '{ s += $1 } END { print s + 0 }')
    awk -v t="$type" -v w="$wins" -v n="$ridden" -v f="$field" -v r="$total" 'BEGIN {
        printf "%-14s %5d %6.0f%% %8.0f%%\n", t, w, 100 * w / n, r ? 100 * f / r : 0 }'
done
echo
echo "Spread at the finish (median, range)"
printf '%-34s %s\n' "spread, first to last finisher (s)" "$(values spread_s | stats)"
printf '%-34s %s\n' "winner's group (riders)" "$(values group_of_winner | stats)"
printf '%-34s %s\n' "groups" "$(values groups | stats)"
printf '%-34s %s\n' "winner to second group (s)" "$(values first_gap_s | stats)"
printf '%-34s %s\n' "finishers" "$(values finishers | stats)"
printf '%-34s %s\n' "attacks before the last km" "$(values attacks | stats)"
printf '%-34s %s\n' "attacks and sprints in the last km" "$(values finale_attacks | stats)"
printf '%-34s %s\n' "biggest break's gap (s)" "$(values break_gap_s | stats)"
printf '%-34s %s\n' "riders in that break" "$(values break_riders | stats)"
echo
echo "Races"
printf '%5s  %-13s %9s %6s %6s %8s %7s %6s\n' "seed" "winner type" "spread_s" "group" \
    "groups" "gap_s" "attacks" "break"
awk '{
    for (i = 2; i <= NF; ++i) { n = index($i, "="); v[substr($i, 1, n - 1)] = substr($i, n + 1) }
    printf "%5s  %-13s %9s %6s %6s %8s %7s %6s\n", v["seed"], v["winner_type"], v["spread_s"],
        v["group_of_winner"], v["groups"], v["first_gap_s"], v["attacks"], v["break_gap_s"]
}' "$out/summaries" | sort -n
