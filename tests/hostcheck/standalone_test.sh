#!/usr/bin/env bash
# Starts the Standalone app on a virtual display of its own with ALSA's null device as its
# audio output, checks with xdotool that its window appears and stays up while an audio
# thread processes, then closes the window as a person would (a
# WM_DELETE_WINDOW message, what a window manager sends for the close button) and checks
# that the app shuts down by itself: exit status 0 and its settings written on the way out.
#
# Usage: standalone_test.sh STANDALONE_APP VELK_XCLOSE SCRATCH_DIR
set -euo pipefail

if [ "${1:-}" != "--on-display" ]; then
    if [ $# -ne 3 ]; then
        echo "usage: $0 STANDALONE_APP VELK_XCLOSE SCRATCH_DIR" >&2
        exit 2
    fi
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null; then
            apt-get update -qq >/dev/null
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
            break
        fi
    done
    exec "$(dirname "$0")/../../scripts/with-display" --private --server-args "-screen 0 1600x1200x24" \
        bash "$0" --on-display "$@"
fi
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

# A machine without a sound card still gets an audio device: ALSA's "default" becomes its
# null device, which takes whatever is played and records silence. JUCE lists "default"
# but hides "null" itself, so this is the way to give the app a device it will open.
audio=""
if [ -f /usr/share/alsa/alsa.conf ]; then
    printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' >"$work/asound.conf"
    export ALSA_CONFIG_PATH="$work/asound.conf"
    audio=null
fi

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

status=""
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || fail "still running 10 s after its window was closed"
trap - EXIT
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
pass "quit with status 0 after its window was closed"

grep -q 'name="filterState"' "$settings" 2>/dev/null || fail "no saved plug-in state in $settings"
pass "saved its state on the way out"
