#!/usr/bin/env bash
# The thumbnail sheet in the real program, a fresh process per run, under a virtual X server
# with a window manager (tests/sandbox.sh --display: a settings store and home of its own).
#
#   bench/thumbnails.sh [BUILD_DIR [PICTURE_DIR]]      (default build-rel, /tmp/albumora-pictures)
#
# Makes, once, 1,000 copies of a 24-megapixel JPEG of about 5 MB (5 GB of disk) and an album of
# them; an album of 10,000 hard links to one such picture (each its own file name, so each its
# own thumbnail); and an album of 1,000 hard links to such a picture that carries a camera's
# EXIF preview of 512 by 341. The pictures are read once first, so they are in the page cache.
# Then, each run:
#   - the 1,000 with an empty thumbnail cache: the first screenful and all of them, decoded
#     from the pictures themselves;
#   - the same again with the cache now full;
#   - the floor of decoding on this machine: the same 1,000 files through libjpeg-turbo's
#     djpeg at 1/8 scale with its fast settings, one process per file, one per processor at a
#     time (skipped without djpeg, Debian's libjpeg-turbo-progs);
#   - the 1,000 with the camera's preview, empty cache (the preview stands for the picture);
#   - the 10,000 with an empty cache, scrolled from the first row to the last while the
#     thumbnails are being made: the frame times;
#   - with gThumb installed: gThumb and this program on the same 1,000 pictures with empty
#     caches, both timed from outside by counting the thumbnail files as they appear.
# Each figure is printed per run and as the median of the runs.
#
# Environment: RUNS (default 3); LOAD=N keeps N busy processes running throughout (a loaded
# machine); BEFORE=BUILD_DIR also runs that build's bench_thumbnails on the same pictures, in
# the same runs, for a before-and-after; PEER=0 leaves gThumb out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
pictures=${2:-/tmp/albumora-pictures}
runs=${RUNS:-3}
load=${LOAD:-0}
before=${BEFORE:+$(cd "$BEFORE" && pwd)}
peer=${PEER:-1}
bench=$build/bench_thumbnails

mkdir -p "$pictures/thousand" "$pictures/tenthousand" "$pictures/preview"
[ -f "$pictures/thousand/album.abm" ] ||
    QT_QPA_PLATFORM=offscreen "$bench" make "$pictures/thousand" 1000
[ -f "$pictures/tenthousand/album.abm" ] ||
    QT_QPA_PLATFORM=offscreen "$bench" make "$pictures/tenthousand" 10000 link
[ -f "$pictures/preview/album.abm" ] ||
    QT_QPA_PLATFORM=offscreen "$bench" make "$pictures/preview" 1000 link preview
cat "$pictures"/thousand/IMG_*.jpg "$pictures"/{tenthousand,preview}/source.jpg >/dev/null

export XDG_CACHE_HOME="$pictures/cache"
out=$(mktemp -d /tmp/albumora-bench.XXXXXX)
loaders=()
finish() {
    for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$out"
}
trap finish EXIT
for _ in $(seq "$load"); do
    nice -n 0 bash -c 'while :; do :; done' & loaders+=($!)
done

run() { # BENCH MODE ALBUM
    "$root/tests/sandbox.sh" --display "$@" 2>/dev/null | grep -v '^QStandardPaths' || true
}
# The number after "LABEL:" in a run's output.
value() { grep -m1 "^$1:" | sed -nE 's/^[^:]*: *([0-9.]+).*/\1/p' || true; }
# Records one figure of one run: NAME VALUE (for the medians at the end).
note() { [ -n "$2" ] && echo "$2" >>"$out/$1"; }
median() {
    [ -s "$out/$1" ] || { echo "-"; return; }
    sort -g "$out/$1" | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.1f", m}'
}

# Counts the thumbnail files of the sheet's size (256 pixels: the "large" folder) from outside
# the program, from the moment it starts: prints the milliseconds to the first file, to FIRST
# files and to ALL.
count_files() { # FIRST ALL TIMEOUT_S -- COMMAND...
    local first=$1 all=$2 limit=$3
    shift 4
    local mark=$out/start-mark
    "$root/tests/sandbox.sh" --display bash -c '
        mark=$1 first=$2 all=$3 limit=$4; shift 4
        date +%s%N >"$mark"
        "$@" >/dev/null 2>&1 & pid=$!
        start=$(cat "$mark")
        one=- few=- every=-
        while :; do
            n=$(ls -f "$XDG_CACHE_HOME"/thumbnails/large 2>/dev/null | grep -c "\.png$" || true)
            now=$(( ($(date +%s%N) - start) / 1000000 ))
            [ "$one" = - ] && [ "$n" -ge 1 ] && one=$now
            [ "$few" = - ] && [ "$n" -ge "$first" ] && few=$now
            if [ "$n" -ge "$all" ]; then every=$now; break; fi
            [ "$now" -gt $((limit * 1000)) ] && break
            kill -0 $pid 2>/dev/null || { [ "$n" -ge "$all" ] && every=$now; break; }
            sleep 0.02
        done
        kill $pid 2>/dev/null || true
        wait $pid 2>/dev/null || true
        echo "first file: $one ms"
        echo "first screenful: $few ms"
        echo "all: $every ms (files: $n)"' _ "$mark" "$first" "$all" "$limit" "$@" 2>/dev/null
}

have_djpeg=0
command -v djpeg >/dev/null && have_djpeg=1
have_peer=0
[ "$peer" = 1 ] && command -v gthumb >/dev/null && have_peer=1

sheet_runs() { # TAG BENCH
    local tag=$1 bench=$2 o
    rm -rf "$XDG_CACHE_HOME"
    o=$(run "$bench" sheet "$pictures/thousand/album.abm")
    echo "$o" | sed "s/^/  [$tag cold] /"
    note "$tag.cold.first" "$(echo "$o" | value 'sheet shown to first screenful')"
    note "$tag.cold.all" "$(echo "$o" | value 'sheet shown to all thumbnails')"
    o=$(run "$bench" sheet "$pictures/thousand/album.abm")
    echo "$o" | sed "s/^/  [$tag warm] /"
    note "$tag.warm.first" "$(echo "$o" | value 'sheet shown to first screenful')"
    note "$tag.warm.all" "$(echo "$o" | value 'sheet shown to all thumbnails')"
    rm -rf "$XDG_CACHE_HOME"
    o=$(run "$bench" sheet "$pictures/preview/album.abm")
    echo "$o" | sed "s/^/  [$tag preview] /"
    note "$tag.preview.first" "$(echo "$o" | value 'sheet shown to first screenful')"
    note "$tag.preview.all" "$(echo "$o" | value 'sheet shown to all thumbnails')"
}

scroll_run() { # TAG BENCH
    local tag=$1 bench=$2 o
    rm -rf "$XDG_CACHE_HOME"
    o=$(run "$bench" scroll "$pictures/tenthousand/album.abm")
    echo "$o" | sed "s/^/  [$tag scroll] /"
    local line
    line=$(echo "$o" | grep '^frame times:' || true)
    note "$tag.scroll.p50" "$(echo "$line" | sed -E 's/.*median ([0-9.]+).*/\1/')"
    note "$tag.scroll.p99" "$(echo "$line" | sed -E 's/.*percentile ([0-9.]+).*/\1/')"
    note "$tag.scroll.max" "$(echo "$line" | sed -E 's/.*slowest ([0-9.]+).*/\1/')"
}

tags=(after)
[ -n "$before" ] && tags=(before after)
bench_of() { [ "$1" = before ] && echo "$before/bench_thumbnails" || echo "$bench"; }

echo "== $(nproc) processors, $load busy processes added, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq "$runs"); do
    echo "== run $r of $runs (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    for tag in "${tags[@]}"; do sheet_runs "$tag" "$(bench_of "$tag")"; done
    if [ $have_djpeg = 1 ]; then
        start=$(date +%s%N)
        ls "$pictures"/thousand/IMG_*.jpg |
            xargs -P "$(nproc)" -n 1 djpeg -scale 1/8 -dct fast -nosmooth -outfile /dev/null
        ms=$(( ($(date +%s%N) - start) / 1000000 ))
        echo "  [floor] 1,000 files through djpeg -scale 1/8 -dct fast -nosmooth, $(nproc) at a time: $ms ms"
        note floor "$ms"
    fi
    for tag in "${tags[@]}"; do scroll_run "$tag" "$(bench_of "$tag")"; done
    if [ $have_peer = 1 ]; then
        # gThumb at the sheet's size, its settings its own.
        rm -rf "$XDG_CACHE_HOME"
        o=$(GSETTINGS_BACKEND=keyfile count_files 12 1000 180 -- bash -c \
            'gsettings set org.gnome.gthumb.browser thumbnail-size 256 &&
             exec gthumb "$0"' "$pictures/thousand")
        echo "$o" | sed "s/^/  [gThumb, from outside] /"
        note peer.first "$(echo "$o" | value 'first screenful')"
        note peer.all "$(echo "$o" | value 'all')"
        rm -rf "$XDG_CACHE_HOME"
        o=$(count_files 12 1000 180 -- "$bench" sheet "$pictures/thousand/album.abm")
        echo "$o" | sed "s/^/  [Albumora, from outside] /"
        note ours.outside.first "$(echo "$o" | value 'first screenful')"
        note ours.outside.all "$(echo "$o" | value 'all')"
    fi
done

echo "== medians of $runs runs, in ms (load average now $(cut -d' ' -f1-3 /proc/loadavg))"
for tag in "${tags[@]}"; do
    echo "$tag: 1,000 cold: first screenful $(median "$tag.cold.first"), all $(median "$tag.cold.all")" \
        "| warm: first screenful $(median "$tag.warm.first"), all $(median "$tag.warm.all")"
    echo "$tag: 1,000 with a camera's preview, cold: first screenful $(median "$tag.preview.first")," \
        "all $(median "$tag.preview.all")"
    echo "$tag: scrolling 10,000: frame median $(median "$tag.scroll.p50"), 99th percentile" \
        "$(median "$tag.scroll.p99"), slowest $(median "$tag.scroll.max")"
done
[ $have_djpeg = 1 ] && echo "floor: djpeg over the same 1,000: $(median floor)"
if [ $have_peer = 1 ]; then
    echo "from process start, from outside: gThumb first 12 files $(median peer.first), all 1,000 $(median peer.all);" \
        "Albumora first 12 $(median ours.outside.first), all 1,000 $(median ours.outside.all)"
fi
