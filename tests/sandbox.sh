#!/usr/bin/env bash
# Runs one test executable with a fresh home, settings store, state folder and temporary folder.
# With --display it runs under its own virtual X server with a window manager.
set -euo pipefail
display=0
if [ "${1:-}" = "--display" ]; then display=1; shift; fi
box=$(mktemp -d "${TMPDIR:-/tmp}/albumora-test.XXXXXX")
trap 'rm -rf "$box"' EXIT
mkdir -p "$box/home" "$box/config" "$box/tmp" "$box/data" "$box/state" "$box/runtime"
chmod 700 "$box/runtime"
export HOME="$box/home" XDG_CONFIG_HOME="$box/config" XDG_DATA_HOME="$box/data"
export XDG_STATE_HOME="$box/state"
export XDG_RUNTIME_DIR="$box/runtime" TMPDIR="$box/tmp"
export ALBUMORA_PROFILE="$box/config/Korvanel/Albumora.store"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
if [ $display -eq 1 ]; then
    # The window manager must be up before the test's first window maps: a window it takes
    # over half-way may never count as shown.
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        openbox >/dev/null 2>&1 & wm=$!
        for _ in $(seq 50); do
            if command -v xprop >/dev/null; then
                xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            fi
            sleep 0.1
        done
        "$@"; rc=$?; kill $wm 2>/dev/null; exit $rc' _ "$@"
else
    export QT_QPA_PLATFORM=offscreen
    "$@"
fi
