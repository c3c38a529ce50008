# shellcheck shell=bash disable=SC2034 # sets variables for the checks that source it
# Shared by the Standalone checks; sourced, not run.

# Run by a check with its own arguments before it does anything else: unless this is
# already that run, installs the Debian packages PACKAGES when one of TOOLS is missing and
# runs the check again ("--on-display" first) on a virtual display of its own.
# Usage: standalone_on_display SCREEN "TOOLS" "PACKAGES" "$@"
standalone_on_display() {
    local screen=$1 tools=$2 packages=$3 tool
    shift 3
    [ "${1:-}" = "--on-display" ] && return 0
    if [ $# -lt 3 ]; then
        echo "usage: $0 STANDALONE_APP VELK_XCLOSE SCRATCH_DIR [more, as the check says]" >&2
        exit 2
    fi
    for tool in $tools; do
        if ! command -v "$tool" >/dev/null; then
            apt-get update -qq >/dev/null
            # shellcheck disable=SC2086 # a word list on purpose
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $packages >/dev/null
            break
        fi
    done
    exec "$(dirname "$0")/../../scripts/with-display" --private --server-args "-screen 0 $screen" \
        bash "$0" --on-display "$@"
}

# A machine without a sound card still gets an audio device: ALSA's "default" becomes its
# null device, which takes whatever is played and records silence. JUCE lists "default"
# but hides "null" itself, so this is the way to give the app a device it will open.
# Sets audio=null when it could.
audio=""
standalone_null_audio() {
    if [ -f /usr/share/alsa/alsa.conf ]; then
        printf '</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n' >"$1/asound.conf"
        export ALSA_CONFIG_PATH="$1/asound.conf"
        audio=null
    fi
}

# Waits up to 10 s for process $1, a child of the calling shell, to end; sets
# exit_status to its exit status, or to nothing if it is still running. (Not in a
# subshell: only the parent can collect the status.)
exit_status=""
standalone_wait_exit() {
    exit_status=""
    for _ in $(seq 1 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            exit_status=0
            wait "$1" || exit_status=$?
            return
        fi
        sleep 0.1
    done
}
