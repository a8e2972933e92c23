#!/usr/bin/env bash
# Runs one test executable with a fresh home, settings store, state folder and temporary folder.
# With --display it runs under its own virtual X server with a window manager.
# With --deep-temp every folder of the sandbox lies deep below the temporary folder, as for a
# user whose TMPDIR is a long path.
set -euo pipefail
display=0
deep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --display) display=1 ;;
    --deep-temp) deep=1 ;;
    *) break ;;
    esac
    shift
done
outer=$(mktemp -d "${TMPDIR:-/tmp}/albumora-test.XXXXXX")
# The runtime folder is short, as a real one (/run/user/<uid>) is, so that sockets fit in it
# however deep the rest lies; it is the sandbox's own and goes with it.
runtime=$(mktemp -d /tmp/albumora-run.XXXXXX)
trap 'rm -rf "$outer" "$runtime"' EXIT
box=$outer
if [ $deep -eq 1 ]; then
    box="$outer/a-temporary-folder-so-deep/that-no-socket-path-below-it/could-fit-in-an-address"
fi
mkdir -p "$box/home" "$box/config" "$box/tmp" "$box/data" "$box/state"
chmod 700 "$runtime"
export HOME="$box/home" XDG_CONFIG_HOME="$box/config" XDG_DATA_HOME="$box/data"
export XDG_STATE_HOME="$box/state"
export XDG_RUNTIME_DIR="$runtime" TMPDIR="$box/tmp"
export ALBUMORA_PROFILE="$box/config/Korvanel/Albumora.store"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
if [ $display -eq 1 ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$(dirname "$0")/window_manager.sh" "$@"
else
    export QT_QPA_PLATFORM=offscreen
    "$@"
fi
