#!/usr/bin/env bash
# The thumbnail sheet in the real program, a fresh process per run, under a virtual X server
# with a window manager (tests/sandbox.sh --display: a settings store and home of its own).
#
#   bench/thumbnails.sh [BUILD_DIR [PICTURE_DIR]]      (default build-rel, /tmp/albumora-pictures)
#
# Makes, once, 1,000 copies of a 24-megapixel JPEG of about 5 MB (5 GB of disk) and an album of
# them, and an album of 10,000 hard links to one such picture (each its own file name, so each
# its own thumbnail). The pictures are read once first, so they are in the page cache. Then:
#   - the 1,000 with an empty thumbnail cache: the first screenful and all of them;
#   - the same again with the cache now full;
#   - the 10,000 with an empty cache, scrolled from the first row to the last while the
#     thumbnails are being made: the frame times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
pictures=${2:-/tmp/albumora-pictures}
bench=$build/bench_thumbnails

mkdir -p "$pictures/thousand" "$pictures/tenthousand"
[ -f "$pictures/thousand/album.abm" ] ||
    QT_QPA_PLATFORM=offscreen "$bench" make "$pictures/thousand" 1000
[ -f "$pictures/tenthousand/album.abm" ] ||
    QT_QPA_PLATFORM=offscreen "$bench" make "$pictures/tenthousand" 10000 link
cat "$pictures"/thousand/IMG_*.jpg "$pictures/tenthousand/source.jpg" >/dev/null

export XDG_CACHE_HOME="$pictures/cache"
run() { "$root/tests/sandbox.sh" --display "$bench" "$@" 2>/dev/null | grep -v '^QStandardPaths'; }

rm -rf "$XDG_CACHE_HOME"
echo "== 1,000 pictures, empty thumbnail cache"
run sheet "$pictures/thousand/album.abm"
echo "== 1,000 pictures, the cache full"
run sheet "$pictures/thousand/album.abm"
rm -rf "$XDG_CACHE_HOME"
echo "== 10,000 pictures scrolled end to end, empty thumbnail cache"
run scroll "$pictures/tenthousand/album.abm"
