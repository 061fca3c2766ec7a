#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it: ./run.sh [design.ozd]
# A file named on the command line is taken relative to the folder the command was given in.
set -euo pipefail
repo="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$repo"
  ./scripts/install-deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target orvanite
)
exec "$repo/build/release/src/orvanite" "$@"
