#!/usr/bin/env bash
# The real program opening and saving a 1,000,000-item album, a fresh process per run, under a
# virtual X server with a window manager. Needs Xvfb, openbox and xdotool (scripts/setup.sh).
#
#   bench/app_open_save.sh [BUILD_DIR [RUNS]]      (default build-rel, 3 runs)
#
# Each run measures, in this order:
#   - the empty start: launch to the visible window "Untitled - Albumora", and its VmRSS;
#   - the album start: launch with the album to the visible window "big.abm - Albumora", and its
#     VmRSS once the open is done;
#   - Ctrl+S (backup on, the default): the key press to the album being replaced by the new file;
#   - the floor in the same folder: copying the album aside, syncing it and renaming it;
#   - the open's floor: a fresh process without a window reading the album as the program does.
# It prints each run and the medians: the window's time beyond the empty start beside the
# reading alone, the resident memory per item beyond the empty program, and the save against
# the floor.
# The album lives in BENCH_DIR (default BUILD_DIR/bench-album), which should be on the disk the
# user's files are on (not a memory file system). ALBUMORA_PROGRAM names another build of the
# program to measure with the same tools (an older one, to compare).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
runs=${2:-3}
program=${ALBUMORA_PROGRAM:-$build/albumora}

if [ -z "${ALBUMORA_BENCH_INNER:-}" ]; then
    export ALBUMORA_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash -c 'openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; "$@"; rc=$?; kill $wm; exit $rc' \
        _ "$0" "$build" "$runs"
fi

work=${BENCH_DIR:-$build/bench-album}
mkdir -p "$work"
album=$work/big.abm
[ -f "$album" ] || "$build/bench_album" make "$album" >/dev/null
items=1000000

box=$(mktemp -d "${TMPDIR:-/tmp}/albumora-bench.XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$box"
}
trap cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"

now() { date +%s%N; }

# A fresh home, settings store and temporary folder for each start: the defaults hold.
fresh_box() {
    rm -rf "$box"/*
    mkdir -p "$box/home" "$box/config" "$box/tmp" "$box/data" "$box/runtime"
    chmod 700 "$box/runtime"
    export HOME="$box/home" XDG_CONFIG_HOME="$box/config" XDG_DATA_HOME="$box/data"
    export XDG_RUNTIME_DIR="$box/runtime" TMPDIR="$box/tmp"
    export ALBUMORA_PROFILE="$box/config/Korvanel/Albumora.store"
}

# Starts the program with the given arguments and waits for its visible window of that title;
# sets pid, wid and took (seconds).
start() {
    local title=$1
    shift
    fresh_box
    local t0
    t0=$(now)
    "$program" "$@" >/dev/null 2>&1 &
    pid=$!
    wid=
    while [ -z "$wid" ]; do
        wid=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1 || true)
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before its window showed" >&2
            exit 1
        fi
    done
    took=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

windows=() rss=() saves=() reads=()
printf '%-4s %10s %10s %12s %12s %9s %9s %9s\n' run empty_s album_s empty_KiB album_KiB save_s \
    floor_s read_s
for run in $(seq 1 "$runs"); do
    start '^Untitled - Albumora$'
    empty=$took
    sleep 2
    empty_rss=$(rss_kib)
    stop

    start '^big\.abm - Albumora$' "$album"
    opened=$took
    sleep 2
    album_rss=$(rss_kib)
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    sleep 0.5
    save=$("$build/bench_album" save-time "$album" -- xdotool key --clearmodifiers ctrl+s)
    sleep 1
    floor=$("$build/bench_album" floor "$album")
    stop
    read=$("$build/bench_album" read "$album" |
        awk '{ for (i = 1; i < NF; ++i) { if ($i == "file") f = $(i + 1); if ($i == "reader") r = $(i + 1) } }
             END { printf "%.4f", (f + r) / 1000 }')

    printf '%-4s %10s %10s %12s %12s %9s %9s %9s\n' "$run" "$empty" "$opened" "$empty_rss" \
        "$album_rss" "$save" "$floor" "$read"
    windows+=("$(awk -v a="$opened" -v b="$empty" 'BEGIN { printf "%.4f", a - b }')")
    rss+=("$(awk -v a="$album_rss" -v b="$empty_rss" -v n="$items" \
        'BEGIN { printf "%.1f", (a - b) * 1024 / n }')")
    reads+=("$read")
    saves+=("$(awk -v a="$save" -v b="$floor" 'BEGIN { printf "%.3f", a / b }')")
done
rm -f "$album.floor" "${album%.abm}.BAK"

echo "window beyond the empty start (s), median: $(printf '%s\n' "${windows[@]}" | median)" \
    "(the reading alone: $(printf '%s\n' "${reads[@]}" | median))"
echo "resident memory per item (B), median:      $(printf '%s\n' "${rss[@]}" | median)"
echo "Ctrl+S against the floor, median:          $(printf '%s\n' "${saves[@]}" | median)"
