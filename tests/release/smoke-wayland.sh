#!/usr/bin/env bash
# Starts the real program natively on Wayland (Qt's wayland platform) under weston's
# headless backend, in a runtime folder of its own: it must show its main window, then end
# with exit code 0 on SIGTERM and on SIGINT, as it does when its window is closed. Then,
# given, the find dialog's hit test (tst_waylandhit) on the same compositor: the hit drawn
# while the compositor keeps the focus in the dialog, the dialog tied to the main window
# (xdg_toplevel.set_parent), so that it stays above it.
# Usage: smoke-wayland.sh TARVEL [TST_WAYLANDHIT]
set -euo pipefail
tarvel=$1
hittest=${2:-}
caption='Священные книги Ветхого и Нового Завет'

. "$(dirname "$0")/weston.sh"
weston_runtime
socket=tarvel-smoke
start_weston "$socket"

# run SIGNAL: starts the program, waits until its main window is on the screen (the
# protocol log shows its caption set and a buffer committed after the first configure),
# sends SIGNAL and expects exit code 0.
run() {
    local signal=$1 log="$runtime/client-$1.log" pid code
    # No X server to fall back to: the wayland platform or nothing.
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
        "$tarvel" >"$log" 2>&1 &
    pid=$!
    local shown=
    for _ in $(seq 600); do
        if grep -q "set_title(\"$caption" "$log" && grep -q 'ack_configure' "$log" \
            && grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$log"; then
            shown=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$shown" ]; then
        echo "the main window was not shown on Wayland:"; grep -v '^\[' "$log" | tail -20
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    echo "main window shown on Wayland: $(grep -o "set_title(\"$caption[^)]*)" "$log" | head -1)"
    sleep 0.5
    kill -s "$signal" "$pid"
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the program did not end on SIG$signal"; kill -9 "$pid"; exit 1
    fi
    set +e
    wait "$pid"
    code=$?
    set -e
    echo "SIG$signal: exit code $code"
    if [ "$code" -ne 0 ]; then
        grep -v '^\[' "$log" | tail -20
        exit 1
    fi
}

run TERM
run INT

if [ -n "$hittest" ]; then
    log="$runtime/hit.log"
    set +e
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
        timeout 120 "$hittest" >"$log" 2>&1
    code=$?
    set -e
    grep -v '^\[' "$log" | grep -v '^ *->' | grep -E 'PASS|FAIL|hit drawn|Totals|Loc|Actual|Expected' || true
    if [ "$code" -ne 0 ]; then
        echo "the hit test failed on Wayland (exit code $code)"; grep -v '^\[' "$log" | tail -20
        exit 1
    fi
    if ! grep -q 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@' "$log"; then
        echo "the find dialog was not tied to the main window on Wayland"
        exit 1
    fi
    echo "find dialog tied to the main window: $(grep -o 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@[0-9]*)' "$log" | head -1)"
fi
