#!/usr/bin/env bash
# Checks that the C++ sources changed on this branch match .clang-format (clang-format's dry
# run; nothing is rewritten). "Changed" is measured from the merge base with origin/main, or
# from the previous commit when there is no such remote or the branch is main itself, and
# includes edits not yet committed and new files not yet added. Without a previous commit
# (a shallow or a first commit) or outside git, every source is checked.
# Usage: scripts/check-format.sh [REPOSITORY]   (default: the repository of this script)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is not installed (scripts/setup-deps.sh installs it)" >&2
    exit 2
fi

is_source() { [[ "$1" =~ \.(cpp|cc|h|hpp)$ ]]; }

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && git rev-parse -q --verify HEAD >/dev/null; then
    base=""
    if git rev-parse -q --verify origin/main >/dev/null; then
        base=$(git merge-base HEAD origin/main || true)
        [ "$base" = "$(git rev-parse HEAD)" ] && base=""
    fi
    if [ -z "$base" ] && git rev-parse -q --verify 'HEAD~' >/dev/null; then
        base=$(git rev-parse 'HEAD~')
    fi
    if [ -n "$base" ]; then
        listed=$( (git diff --name-only --diff-filter=ACMR "$base" -- && git ls-files --others --exclude-standard) | sort -u)
    else
        listed=$( (git ls-files && git ls-files --others --exclude-standard) | sort -u)
    fi
else
    listed=$(find . -path ./build -prune -o -type f -print | sed 's|^\./||' | sort)
fi
while IFS= read -r f; do
    if [ -n "$f" ] && is_source "$f" && [ -f "$f" ]; then
        files+=("$f")
    fi
done <<<"$listed"

((${#files[@]})) || exit 0
bad=()
for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        bad+=("$f")
    fi
done
if ((${#bad[@]})); then
    echo "check-format: these files differ from .clang-format (run clang-format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
