# Sourced by the benchmarks that drive the real program's window: its own virtual X server with a
# window manager, a fresh home for each start, and the program started, waited for and stopped.
# The sourcing script sets root (the source tree) and program first.

# Runs the sourcing script again, with the same arguments, under its own virtual X server with a
# window manager; returns in that second run.
bench_display() {
    if [ -z "${ALBUMORA_BENCH_INNER:-}" ]; then
        export ALBUMORA_BENCH_INNER=1
        exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/tests/window_manager.sh" "$0" "$@"
    fi
}

# The folder the starts live in (prefix names it); removed, with the program stopped, on exit.
bench_box() {
    box=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    pid=
    trap bench_cleanup EXIT
    if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

bench_cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$box"
}

# A fresh home, settings store and temporary folder for each start: the defaults hold.
fresh_box() {
    rm -rf "${box:?}"/*
    mkdir -p "$box/home" "$box/config" "$box/tmp" "$box/data" "$box/runtime"
    chmod 700 "$box/runtime"
    export HOME="$box/home" XDG_CONFIG_HOME="$box/config" XDG_DATA_HOME="$box/data"
    export XDG_RUNTIME_DIR="$box/runtime" TMPDIR="$box/tmp"
    export ALBUMORA_PROFILE="$box/config/Korvanel/Albumora.store"
}

# Starts the program in a fresh box with the given arguments (after the title) and waits, without
# pause between looks, for its visible window of that title (a pattern); sets pid and wid.
launch() {
    local title=$1
    shift
    fresh_box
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
}

stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}
