#!/usr/bin/env bash
# The processor time the real program uses while nobody touches it, measured from outside: a
# fresh process opens a large album without pictures under a virtual X server with a window
# manager, settles, then the user and system time of the program and its browser engine's
# processes over 10 seconds are read from /proc. Needs Xvfb, openbox and xdotool.
#
#   bench/idle_cpu.sh [BUILD_DIR [SECONDS]]      (default build-rel, 10 s)
#
# Cases: 1,000 collapsed branches of 999 items and one top-level leaf (1,000,001 items), with a
# branch selected as the album opens, and with the top-level leaf (put first, so that it is the
# item selected at the open); a chain 1,000,000 levels deep with its first item selected. Goal: at most 0.05 s of processor time in 10 s for each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
seconds=${2:-10}
program=${ALBUMORA_PROGRAM:-$build/albumora}

source "$root/bench/lib/display.sh"
bench_display "$build" "$seconds"

work=${BENCH_DIR:-$build/bench-idle}
mkdir -p "$work"
[ -f "$work/branches.abm" ] || "$build/bench_idle_album" branches "$work/branches.abm" >/dev/null
[ -f "$work/leaf-first.abm" ] || "$build/bench_idle_album" leaf-first "$work/leaf-first.abm" >/dev/null
[ -f "$work/chain.abm" ] || "$build/bench_idle_album" chain "$work/chain.abm" >/dev/null

bench_box albumora-idle

# The program and every process below it (the browser engine's helpers).
tree_pids() {
    local all=("$1") next=("$1") found
    while [ ${#next[@]} -gt 0 ]; do
        found=()
        for p in "${next[@]}"; do
            for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do found+=("$c"); done
        done
        all+=("${found[@]}")
        next=("${found[@]}")
    done
    echo "${all[@]}"
}

# Clock ticks of user and system time of the process tree.
ticks() {
    local sum=0 f
    for p in $(tree_pids "$pid"); do
        f=$(cat /proc/"$p"/stat 2>/dev/null) || continue
        f=${f##*) }
        set -- $f
        sum=$((sum + ${12} + ${13}))
    done
    echo "$sum"
}

# Starts the program with the album and waits for its window with the album's name.
start() {
    launch "$(basename "$1") - Albumora" "$1"
}

# Waits until the program has used less than a tenth of a second in the last second (the
# open and the first page are done), then measures.
measure() {
    local label=$1 a b hz
    hz=$(getconf CLK_TCK)
    for _ in $(seq 60); do
        a=$(ticks); sleep 1; b=$(ticks)
        [ $((b - a)) -lt $((hz / 10)) ] && break
    done
    a=$(ticks)
    sleep "$seconds"
    b=$(ticks)
    awk -v t=$((b - a)) -v hz="$hz" -v s="$seconds" -v l="$label" \
        'BEGIN { printf "%-40s %.3f s of processor time in %d s (%.2f %% of a core)\n", l, t / hz, s, 100 * t / hz / s }'
}

start "$work/branches.abm"
measure "1,000,001 items, a branch selected"
stop

start "$work/leaf-first.abm"
measure "1,000,001 items, a top-level leaf selected"
stop

start "$work/chain.abm"
measure "chain of 1,000,000 levels, first selected"
stop
