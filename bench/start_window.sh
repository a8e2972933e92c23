#!/usr/bin/env bash
# The empty start and the first picture of the real program beside the floors of this machine,
# a fresh process per start, under a virtual X server with a window manager. Needs Xvfb,
# openbox and Xlib (scripts/setup.sh).
#
#   bench/start_window.sh [BUILD_DIR [RUNS]]      (default build-rel, 3 runs)
#
# Each run measures, from the start of the process:
#   - widgets: a bare Qt Widgets window without the browser engine, to its window on screen;
#   - engine:  a bare QWebEngineView page, to its window on screen;
#   - empty:   the program without an album, to its window "Untitled - Albumora" on screen;
#   - window, picture: the program with an album of one picture (selected as it opens), to its
#     window on screen and to the picture showing in it.
# ALBUMORA_BEFORE names another build of the program (an older one) to time in the same runs,
# as before_empty, before_window and before_picture. LOADED=1 keeps every processor busy with
# as many spinning processes while it measures. It prints each run and the medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
runs=${2:-3}
program=${ALBUMORA_PROGRAM:-$build/albumora}
before=${ALBUMORA_BEFORE:-}

if [ -z "${ALBUMORA_BENCH_INNER:-}" ]; then
    export ALBUMORA_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; "$@"; rc=$?; kill $wm; exit $rc' \
        _ "$0" "$build" "$runs"
fi

stopwatch=$build/bench_start_stopwatch
box=$(mktemp -d "${TMPDIR:-/tmp}/albumora-start.XXXXXX")
spinners=()
cleanup() {
    for s in "${spinners[@]}"; do kill "$s" 2>/dev/null || true; done
    rm -rf "$box"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"

# A fresh home (holding the album's picture), settings store and temporary folder per start.
fresh_box() {
    rm -rf "$box"/run
    mkdir -p "$box/run/config" "$box/run/tmp" "$box/run/data" "$box/run/runtime"
    chmod 700 "$box/run/runtime"
    export HOME="$box/run/home" XDG_CONFIG_HOME="$box/run/config" XDG_DATA_HOME="$box/run/data"
    export XDG_RUNTIME_DIR="$box/run/runtime" TMPDIR="$box/run/tmp"
    export ALBUMORA_PROFILE="$box/run/config/Korvanel/Albumora.store"
    "$stopwatch" album "$box/run" >/dev/null
}

# time TITLE [picture] -- PROGRAM ARGS: seconds to the window (and to the picture).
time_start() {
    fresh_box
    "$stopwatch" time "$@"
}

if [ -n "${LOADED:-}" ]; then
    for _ in $(seq 1 "$(nproc)"); do
        (while :; do :; done) &
        spinners+=($!)
    done
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

columns=(widgets engine empty window picture)
[ -n "$before" ] && columns+=(before_empty before_window before_picture)
declare -A seen
printf '%-4s' run
printf ' %14s' "${columns[@]}"
echo
for run in $(seq 1 "$runs"); do
    declare -A got
    got[widgets]=$(time_start 'Floor - Widgets' -- "$build/bench_floor_widgets_window")
    got[engine]=$(time_start 'Floor - Engine page' -- "$build/bench_floor_engine_page")
    got[empty]=$(time_start 'Untitled - Albumora' -- "$program")
    read -r got[window] got[picture] < <(time_start 'picture.abm - Albumora' picture -- "$program" "$box/run/picture.abm")
    if [ -n "$before" ]; then
        got[before_empty]=$(time_start 'Untitled - Albumora' -- "$before")
        read -r got[before_window] got[before_picture] < <(time_start 'picture.abm - Albumora' picture -- "$before" "$box/run/picture.abm")
    fi
    printf '%-4s' "$run"
    for c in "${columns[@]}"; do
        printf ' %14s' "${got[$c]}"
        seen[$c]+="${got[$c]} "
    done
    echo
done
printf '%-4s' median
for c in "${columns[@]}"; do printf ' %14s' "$(printf '%s\n' ${seen[$c]} | median)"; done
echo
