#!/usr/bin/env bash
# Starts the Standalone app on a virtual display of its own with ALSA's null device as its
# audio output, checks with xdotool that its window appears and stays up while an audio
# thread processes, then closes the window as a person would (a
# WM_DELETE_WINDOW message, what a window manager sends for the close button) and checks
# that the app shuts down by itself: exit status 0 and its settings written on the way out.
#
# Usage: standalone_test.sh STANDALONE_APP VELK_XCLOSE SCRATCH_DIR
set -euo pipefail
# shellcheck source=standalone_common.sh
. "$(dirname "$0")/standalone_common.sh"

standalone_on_display 1600x1200x24 "Xvfb xdotool" "xvfb xauth xdotool" "$@"
shift

app=$1
xclose=$2
work="$3/standalone"
rm -rf "$work"
mkdir -p "$work/home"
settings="$work/home/.config/Velk Vevudov.settings"

fail() { echo "FAIL: $*"; [ -f "$work/app.log" ] && sed 's/^/app: /' "$work/app.log" | tail -n 20; exit 1; }
pass() { echo "PASS: $*"; }

[ -x "$app" ] || fail "not an executable: $app"

# A window manager would have created these when it started; the app only looks them up.
"$xclose" --atoms

standalone_null_audio "$work"

# CPU time (clock ticks) of each of the app's threads but the message thread.
worker_ticks() {
    local t
    for t in /proc/"$pid"/task/*; do
        [ "${t##*/}" = "$pid" ] && continue
        awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null || true
    done
}

start=$(date +%s%N)
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$app" >"$work/app.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velk Vevudov$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the app ended before showing a window"
    sleep 0.1
done
[ -n "$window" ] || fail "no visible window named 'Velk Vevudov' within 20 s"
pass "window $window visible after $(( ($(date +%s%N) - start) / 1000000 )) ms"

eval "$(xdotool getwindowgeometry --shell "$window")"
{ [ "$WIDTH" -ge 400 ] && [ "$HEIGHT" -ge 300 ]; } || fail "window is only ${WIDTH}x${HEIGHT}"
pass "window is ${WIDTH}x${HEIGHT}"

sleep 1
before=$(worker_ticks | sort -n | tail -n 1)
sleep 3
after=$(worker_ticks | sort -n | tail -n 1)
kill -0 "$pid" 2>/dev/null || fail "the app ended while its window was up"
if [ "$audio" = null ]; then
    # The null device never blocks, so the audio thread runs its callback (and so the
    # plug-in's processBlock) flat out: it must be burning CPU time.
    [ "${after:-0}" -gt $(( ${before:-0} + 10 )) ] \
        || fail "no audio thread at work on ALSA's null device (busiest worker ${before:-none} -> ${after:-none} ticks)"
    pass "an audio thread is processing on ALSA's null device (busiest worker at ${after} ticks)"
fi
xdotool search --onlyvisible --pid "$pid" --name '^Velk Vevudov$' 2>/dev/null | grep -qx "$window" \
    || fail "the window went away by itself"
[ -e "$settings" ] && fail "settings were written before quitting, so they prove nothing about the shutdown"
pass "still running with its window after 4 s"

"$xclose" "$window" || fail "could not send the close request"

standalone_wait_exit "$pid"
status=$exit_status
[ -n "$status" ] || fail "still running 10 s after its window was closed"
trap - EXIT
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
pass "quit with status 0 after its window was closed"

grep -q 'name="filterState"' "$settings" 2>/dev/null || fail "no saved plug-in state in $settings"
pass "saved its state on the way out"
