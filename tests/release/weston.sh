# Sourced by the Wayland checks: weston's headless backend in a runtime folder of the
# check's own.
#   weston_runtime              makes the folder (XDG_RUNTIME_DIR) and stops weston and
#                               removes the folder at exit
#   start_weston SOCKET [ARGS]  starts weston on SOCKET with ARGS and waits for its socket
#   stop_weston                 stops it
weston_pid=
stop_weston() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
        weston_pid=
    fi
}
weston_runtime() {
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    trap 'stop_weston; rm -rf "$runtime"' EXIT
    export XDG_RUNTIME_DIR=$runtime
    # In the sanitizer build: whole stacks for the leak checker, so that what the graphics
    # drivers that Qt's wayland platform loads keep to the end is known by its library.
    if [ -n "${ASAN_OPTIONS:-}" ]; then
        export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
    fi
}
start_weston() {
    local socket=$1
    shift
    weston --backend=headless-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 "$@" \
        >"$runtime/weston-$socket.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
        [ -S "$runtime/$socket" ] && return 0
        sleep 0.1
    done
    echo "weston did not start:"
    cat "$runtime/weston-$socket.log"
    exit 1
}
