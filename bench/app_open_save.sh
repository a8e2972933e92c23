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

source "$root/bench/lib/display.sh"
bench_display "$build" "$runs"

work=${BENCH_DIR:-$build/bench-album}
mkdir -p "$work"
album=$work/big.abm
[ -f "$album" ] || "$build/bench_album" make "$album" >/dev/null
items=1000000

bench_box albumora-bench
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"

now() { date +%s%N; }

# Starts the program with the given arguments and waits for its visible window of that title;
# sets pid, wid and took (seconds).
start() {
    local title=$1
    shift
    local t0
    t0=$(now)
    launch "$title" "$@"
    took=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
}

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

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
