#!/usr/bin/env bash
# The format check on a throw-away repository: a clean tree passes, a misformatted change is
# named (committed, edited or new), and a misformatted file that did not change is left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(mktemp -d)
clone=$(mktemp -d)
trap 'rm -rf "$repo" "$clone"' EXIT
cp "$here/../.clang-format" "$repo/"
cd "$repo"
git init -q -b main .
git config user.email test@example.org
git config user.name test
printf 'int Old() {  return 1; }\n' >old.cpp  # misformatted, never touched again
printf 'int Good() { return 1; }\n' >good.cpp
git add . && git commit -qm first
printf 'int Good() {\n    return 2;\n}\n' >good.cpp
git commit -qam second
fail() { echo "check-format-test: $*" >&2; exit 1; }

"$here/check-format.sh" "$repo" || fail "a clean change was refused"
printf 'int Good() {  return 3; }\n' >good.cpp
if out=$("$here/check-format.sh" "$repo" 2>&1); then fail "an edited file passed"; fi
grep -q good.cpp <<<"$out" || fail "the edited file is not named: $out"
grep -q old.cpp <<<"$out" && fail "an unchanged file is named: $out"
git checkout -q good.cpp
printf 'int New() {  return 1; }\n' >new.h
if out=$("$here/check-format.sh" "$repo" 2>&1); then fail "a new file passed"; fi
grep -q new.h <<<"$out" || fail "the new file is not named: $out"
rm new.h
git commit -qm third --allow-empty
printf 'int Good() {  return 4; }\n' >good.cpp
git commit -qam fourth
if "$here/check-format.sh" "$repo" 2>/dev/null; then fail "a committed change passed"; fi
git reset -q --hard HEAD~
# In a clone, a branch is measured from where it left origin/main, not from its last commit.
git clone -q "$repo" "$clone/work"
cd "$clone/work"
git config user.email test@example.org
git config user.name test
git checkout -q -b topic
printf 'int Good() {  return 5; }\n' >good.cpp
git commit -qam misformatted
printf 'int Other() {\n    return 1;\n}\n' >other.cpp
git add other.cpp && git commit -qm clean
if out=$("$here/check-format.sh" "$clone/work" 2>&1); then fail "the branch's first change passed"; fi
grep -q good.cpp <<<"$out" || fail "the branch's misformatted file is not named: $out"
echo "check-format-test: ok"
