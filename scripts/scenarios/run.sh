#!/usr/bin/env bash
# Runs the user scenarios in turn, each on its own display: every *.sh file of this folder but this
# one and the library, in name order, or the ones named. Usage:
#   scripts/scenarios/run.sh PROGRAM SHOT_FOLDER [SCENARIO...]
# (SCENARIO: a file's name without .sh). Exits 1 if any scenario failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 PROGRAM SHOT_FOLDER [SCENARIO...]"; exit 2; }
program=$1
shots=$2
shift 2
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$here"/*.sh; do
    name=$(basename "$f" .sh)
    [ "$name" = lib ] || [ "$name" = run ] || names+=("$name")
  done
fi
failed=()
for name in "${names[@]}"; do
  [ -f "$here/$name.sh" ] || { echo "no scenario $name"; failed+=("$name"); continue; }
  echo "=== scenario $name"
  begun=$(date +%s)
  if bash "$here/$name.sh" "$program" "$shots"; then
    echo "=== $name: passed ($(($(date +%s) - begun)) s)"
  else
    echo "=== $name: FAILED ($(($(date +%s) - begun)) s)"
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "failed scenarios: ${failed[*]}"; exit 1; }
echo "all ${#names[@]} scenarios passed (screenshots in $shots)"
