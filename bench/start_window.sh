#!/usr/bin/env bash
# The empty start and the first picture of the real program beside the floors of this machine,
# a fresh process per start, under a virtual X server with a window manager. Needs Xvfb,
# openbox and Xlib (scripts/setup.sh).
#
#   bench/start_window.sh [BUILD_DIR [RUNS]]      (default build-rel, 3 runs)
#
# Each run measures, from the start of the process:
#   - widgets: a bare Qt Widgets window without the browser engine, to its window on screen;
#   - widgets_gl: the same window made ready for the engine's drawing as the program's is (a
#     shared graphics context and a hidden scene widget): the graphics set-up's own cost;
#   - engine:  a bare QWebEngineView page drawing through the shared graphics context, to its
#     window on screen; engine_sw: the same page drawing in software, as the program does;
#   - empty:   the program without an album, to its window "Untitled - Albumora" on screen;
#   - window, picture: the program with an album of one picture (selected as it opens), to its
#     window on screen and to the picture showing in it.
# ALBUMORA_BIG names a large album (bench/app_open_save.sh makes one of 1,000,000 items): the
# program with it, to its window on screen (big), and that beyond the empty start of the same
# run (big_beyond), timed by the same stopwatch as the empty start.
# ALBUMORA_BEFORE names another build of the program (an older one) to time in the same runs,
# as before_empty, before_window and before_picture. LOADED=1 keeps every processor busy with
# as many spinning processes while it measures. It prints each run and the medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
runs=${2:-3}
program=${ALBUMORA_PROGRAM:-$build/albumora}
before=${ALBUMORA_BEFORE:-}
big=${ALBUMORA_BIG:+$(realpath "$ALBUMORA_BIG")}

source "$root/bench/lib/display.sh"
bench_display "$build" "$runs"
bench_box albumora-start
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
stopwatch=$build/bench_start_stopwatch

spinners=()
stop_spinners() {
    for s in "${spinners[@]}"; do kill "$s" 2>/dev/null || true; done
    bench_cleanup
}
trap stop_spinners EXIT
if [ -n "${LOADED:-}" ]; then
    for _ in $(seq 1 "$(nproc)"); do
        (while :; do :; done) &
        spinners+=($!)
    done
fi

# time TITLE [picture] -- PROGRAM ARGS, in a fresh box whose home holds the album's picture:
# seconds to the window (and to the picture).
time_start() {
    fresh_box
    "$stopwatch" album "$box" >/dev/null
    "$stopwatch" time "$@"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

columns=(widgets widgets_gl engine engine_sw empty window picture)
[ -n "$big" ] && columns+=(big big_beyond)
[ -n "$before" ] && columns+=(before_empty before_window before_picture)
declare -A seen got
printf '%-6s' run
printf ' %14s' "${columns[@]}"
echo
for run in $(seq 1 "$runs"); do
    got[widgets]=$(time_start 'Floor - Widgets' -- "$build/bench_floor_widgets_window")
    got[widgets_gl]=$(time_start 'Floor - Widgets' -- "$build/bench_floor_widgets_window" gl)
    got[engine]=$(time_start 'Floor - Engine page' -- "$build/bench_floor_engine_page")
    got[engine_sw]=$(time_start 'Floor - Engine page' -- "$build/bench_floor_engine_page" software)
    got[empty]=$(time_start 'Untitled - Albumora' -- "$program")
    read -r got[window] got[picture] < <(time_start 'album1.abm - Albumora' picture -- "$program" "$box/album1.abm")
    if [ -n "$big" ]; then
        got[big]=$(time_start "$(basename "$big") - Albumora" -- "$program" "$big")
        got[big_beyond]=$(awk -v a="${got[big]}" -v b="${got[empty]}" 'BEGIN { printf "%.4f", a - b }')
    fi
    if [ -n "$before" ]; then
        got[before_empty]=$(time_start 'Untitled - Albumora' -- "$before")
        read -r got[before_window] got[before_picture] < <(time_start 'album1.abm - Albumora' picture -- "$before" "$box/album1.abm")
    fi
    printf '%-6s' "$run"
    for c in "${columns[@]}"; do
        printf ' %14s' "${got[$c]}"
        seen[$c]+="${got[$c]} "
    done
    echo
done
printf '%-6s' median
for c in "${columns[@]}"; do printf ' %14s' "$(printf '%s\n' ${seen[$c]} | median)"; done
echo
