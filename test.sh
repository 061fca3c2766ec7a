#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test: ./test.sh
# Stages: debug tests, sanitizer tests, fuzz targets on their seed corpora, benchmarks in a short mode.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
failed=()

stage() { echo; echo "=== $* ==="; }

build_and_test() {
  local preset=$1
  stage "$preset: configure and build"
  cmake --preset "$preset" >/dev/null || return 1
  cmake --build --preset "$preset" -j "$JOBS" || return 1
  stage "$preset: tests"
  ctest --preset "$preset" -j "$JOBS" || return 1
}

# The leak check's stop-the-world tracer reads a bogus dynamic-TLS range for the main thread once the
# GL driver (loaded with dlopen) has its TLS, and then crashes at exit now and then: the block
# tracking of __tls_get_addr stays off.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

build_and_test debug || failed+=("debug")
build_and_test asan || failed+=("asan")

stage "fuzz: build"
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$JOBS"; then
  stage "fuzz: run each target for ${FUZZ_SECONDS}s"
  pids=()
  names=()
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    name=${name#fuzz_}
    corpus=fuzz/corpus/$name
    work=build/fuzz/corpus-work/$name
    rm -rf "$work"; mkdir -p "$work"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    dict=()
    [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
    "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -timeout=10 "${dict[@]}" \
      -artifact_prefix="build/fuzz/$name-" "$work" > "build/fuzz/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
  done
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "fuzz ${names[$i]}: ok ($(grep -c '' "build/fuzz/${names[$i]}.log") log lines)"
    else
      echo "fuzz ${names[$i]}: FAILED"; tail -n 40 "build/fuzz/${names[$i]}.log"
      failed+=("fuzz ${names[$i]}")
    fi
  done
else
  failed+=("fuzz build")
fi

stage "release: build, run every benchmark once in a short mode"
if cmake --preset release >/dev/null && cmake --build --preset release -j "$JOBS"; then
  for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "--- $(basename "$b")"
    if ! ORVANITE_BENCH_SHORT=1 "$b" --benchmark_min_time=0.01 > "build/release/$(basename "$b").log" 2>&1; then
      echo "FAILED"; tail -n 30 "build/release/$(basename "$b").log"; failed+=("$(basename "$b")")
    else
      tail -n +1 "build/release/$(basename "$b").log" | grep -E '^(BM_|---)' | head -n 40
    fi
  done
  stage "program: a real window under Xvfb"
  if ! ./scripts/scenarios/run.sh build/release/src/orvanite build/release/screenshots; then
    failed+=("screenshot")
  fi
  # The judges must hold whatever sans the desktop prefers: once more with another one preferred (Noto
  # Sans, or DejaVu Sans where Noto Sans is the machine's own), through a font set-up of that run alone.
  sans=$(fc-match -f '%{family[0]}' sans-serif)
  other="Noto Sans"
  [ "$sans" = "Noto Sans" ] && other="DejaVu Sans"
  stage "program: the scenarios again, with $other as the desktop's sans (the machine's: $sans)"
  fonts=$PWD/build/release/other-sans
  mkdir -p "$fonts"
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    for generic in sans-serif sans "Sans Serif"; do
      echo "  <alias binding=\"strong\"><family>$generic</family><prefer><family>$other</family></prefer></alias>"
    done
    echo '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
    echo '</fontconfig>'
  } >"$fonts/fonts.conf"
  if [ "$(FONTCONFIG_FILE=$fonts/fonts.conf fc-match -f '%{family[0]}' sans-serif)" != "$other" ]; then
    echo "$other is not the sans with $fonts/fonts.conf"
    failed+=("screenshot ($other)")
  elif ! FONTCONFIG_FILE=$fonts/fonts.conf ./scripts/scenarios/run.sh build/release/src/orvanite \
    build/release/screenshots-other-sans; then
    failed+=("screenshot ($other)")
  fi
else
  failed+=("release build")
fi

echo
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED stages: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
