#!/usr/bin/env bash
# Runs a command on the current X display under openbox, once the window manager is up.
# The window manager must be up before the command's first window maps: a window it takes over
# half-way may never count as shown, and none would ever be made active. On a loaded machine it
# may take a while to come; the command never starts without it.
openbox >/dev/null 2>&1 &
wm=$!
up=0
for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
        up=1
        break
    fi
    # One that gave up starting is started again.
    if ! kill -0 $wm 2>/dev/null; then
        openbox >/dev/null 2>&1 &
        wm=$!
    fi
    sleep 0.1
done
if [ $up -eq 0 ]; then
    echo "window_manager.sh: the window manager did not come up" >&2
    kill $wm 2>/dev/null
    exit 1
fi
"$@"
rc=$?
kill $wm 2>/dev/null
exit $rc
