#!/usr/bin/env bash
# The windows of fixed size on Wayland, under weston's headless backend at output scales 1
# and 2 (tst_waylandframes): Qt's own frame offers them a maximise button, and weston ends a
# program whose window does not take the size of a maximise; each is maximised as the
# button does it, and must stay as it was, the program connected, its request withdrawn at
# once (the protocol log shows every set_maximized followed by an unset_maximized, and no
# protocol error). Also the zoom badge and the find dialog, with no warnings.
# Usage: windows-wayland.sh TST_WAYLANDFRAMES
set -euo pipefail
test_program=$1

. "$(dirname "$0")/weston.sh"
weston_runtime

failed=0
for scale in 1 2; do
    socket=tarvel-frames-$scale
    start_weston "$socket" --scale="$scale"

    log="$runtime/frames-$scale.log"
    # The headless backend has no seat; Qt's own input method for Wayland reads the missing
    # seat when an edit box with the focus draws its caret, and crashes: the compose one.
    set +e
    env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose WAYLAND_DEBUG=1 \
        timeout 120 "$test_program" >"$log" 2>&1
    code=$?
    set -e
    echo "output scale $scale:"
    grep -v '^\[' "$log" | grep -v '^ *->' | grep -E 'PASS|FAIL|Totals|Loc|Actual|Expected|error' || true
    if [ "$code" -ne 0 ]; then
        echo "the fixed-size windows failed on Wayland at scale $scale (exit code $code)"
        grep -v '^\[' "$log" | grep -v '^ *->' | tail -20
        failed=1
    fi
    # Every request to maximise is withdrawn by the next request on the same window.
    requests=$(grep -o 'xdg_toplevel@[0-9]*\.[a-z_]*(' "$log" | grep -E 'set_maximized|unset_maximized' || true)
    asked=$(grep -c '\.set_maximized(' <<<"$requests" || true)
    withdrawn=$(grep -A1 '\.set_maximized(' <<<"$requests" | grep -c '\.unset_maximized(' || true)
    echo "maximise requests: $asked, withdrawn at once: $withdrawn"
    if [ "$asked" -lt 4 ] || [ "$withdrawn" -ne "$asked" ]; then
        echo "the maximise requests were not made, or not withdrawn, at scale $scale"
        failed=1
    fi
    if grep -q 'Protocol error\|does not match the configured' "$log"; then
        echo "protocol error at scale $scale:"; grep 'Protocol error\|does not match' "$log" | head -3
        failed=1
    fi
    stop_weston
done
exit $failed
