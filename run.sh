#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it: ./run.sh [design.ozd]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orvanite
exec ./build/release/src/orvanite "$@"
