#!/usr/bin/env bash
# The Standalone app on a desktop: a virtual display of its own with a real window
# manager (openbox), driven with the mouse and keyboard through xdotool as a user would.
#
# - The first window, on fresh preferences, over several launches each made right after
#   the window manager has (re)started: a window manager takes a window under management
#   as soon as it is mapped, and reports its geometry back, which a bare server never does.
# - The save prompt: the name typed straight away goes into the field, Return saves it.
# - Return on the "Success" notice closes it and opens nothing; nor does Return in the main
#   window afterwards. Escape and Return close only the dialog they belong to, the
#   overwrite question included.
# - "75%" made the default with "Make Default", then the app restarted, several times.
#
# Usage: standalone_desktop_test.sh STANDALONE_APP VELK_XCLOSE SCRATCH_DIR VERSION
set -euo pipefail
# shellcheck source=standalone_common.sh
. "$(dirname "$0")/standalone_common.sh"

standalone_on_display 1920x1080x24 "Xvfb xdotool openbox xprop xwininfo" "xvfb xauth xdotool openbox x11-utils" "$@"
shift

app=$1
xclose=$2
work="$3/standalone-desktop"
version=${4:?usage: $0 STANDALONE_APP VELK_XCLOSE SCRATCH_DIR VERSION} # the per-user folders carry it
rm -rf "$work"
mkdir -p "$work/wm-home"

fresh_launches=6
restarts=3

pid=""
wm=""
log=""
fail() {
    echo "FAIL: $*"
    [ -n "$log" ] && [ -f "$log" ] && sed 's/^/app: /' "$log" | tail -n 20
    exit 1
}
pass() { echo "PASS: $*"; }
# A finding that leaves the app usable: reported, and the check goes on to the next one.
problems=0
bad() { echo "FAIL: $*"; problems=$((problems + 1)); }
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    true
}
trap cleanup EXIT

[ -x "$app" ] || fail "not an executable: $app"

standalone_null_audio "$work"

# Openbox as Debian ships it (its own HOME, so no user configuration reaches it). Ready
# when it runs its startup command: it names itself on the root window earlier than that,
# and a window mapped in between may never be managed.
start_wm() {
    if [ -n "$wm" ]; then
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    fi
    rm -f "$work/wm-ready"
    HOME="$work/wm-home" openbox --sm-disable --startup "touch '$work/wm-ready'" >>"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 400); do
        [ -e "$work/wm-ready" ] && return 0
        kill -0 "$wm" 2>/dev/null || fail "openbox ended while starting"
        sleep 0.05
    done
    fail "openbox did not come up within 20 s"
}

# The app's windows as the server has them, for a failure report.
describe_windows() {
    local id
    for id in $(xdotool search --pid "$pid" --name . 2>/dev/null); do
        printf '%s "%s" %s; ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xwininfo -id "$id" 2>/dev/null | awk '/Map State/ { print $3 }')"
    done
}

window_size() {
    xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w "x" h }'
}

# The app's visible windows whose title matches the extended regular expression $1, one
# id a line. (xdotool does not apply its own --name together with --pid.)
app_windows_named() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
        if xdotool getwindowname "$id" 2>/dev/null | grep -Eqx "$1"; then
            echo "$id"
        fi
    done
}

main_window() {
    app_windows_named 'Velk Vevudov' | tail -n1
}

# Starts the app with HOME=$1, sets pid, and sets window and size once the main window
# has kept its id and size for 0.8 s: the window manager's answers to the mapping arrive
# over the first moments, and JUCE maps and replaces a first window while it builds it.
launch() {
    log="$work/app-$(date +%s%N).log"
    HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" "$app" >"$log" 2>&1 &
    pid=$!
    local last="" now same=0
    for _ in $(seq 1 400); do
        kill -0 "$pid" 2>/dev/null || fail "the app ended before showing a window"
        window=$(main_window)
        now=""
        if [ -n "$window" ]; then
            now="$window $(window_size "$window")"
        fi
        if [ -n "$window" ] && [ "$now" = "$last" ]; then
            same=$((same + 1))
            if [ "$same" -ge 8 ]; then
                size=${now#* }
                return 0
            fi
        else
            same=0
            last=$now
        fi
        sleep 0.1
    done
    fail "no main window that stayed put within 40 s (windows: $(describe_windows))"
}

# Restarts the window manager, starts the app with HOME=$1 and checks that its window
# settles at $2; $3 names the launch. Counts the right ones in right.
launch_expecting() {
    start_wm
    launch "$1"
    if [ "$size" = "$2" ]; then
        right=$((right + 1))
    else
        bad "$3 opened at $size, not $2"
    fi
}

quit_app() {
    "$xclose" "$window" || fail "could not send the close request"
    standalone_wait_exit "$pid"
    local status=$exit_status
    [ -n "$status" ] || fail "still running 10 s after its window was closed"
    [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
    pid=""
}

# The editor's size for a work area and a display scale, by the sizing rules: 66 % of
# the work-area height at 100 %, width 1.61 times the height, 500 to 1780 px wide, then
# scaled and fitted. Linux gives JUCE no work area apart from the screen itself.
editor_size() {
    awk -v uw="$1" -v uh="$2" -v s="$3" 'function r(x) { return int(x + 0.5) }
        function clamp(v, lo, hi) { return v < lo ? lo : (v > hi ? hi : v) }
        BEGIN {
            a = 1.61; maxw = uw < 1780 ? uw : 1780; minw = maxw < 500 ? maxw : 500
            h0 = r(uh * 0.66); w0 = r(h0 * a)
            bw = clamp(w0, minw, maxw); bh = r(bw / a)
            if (bh > uh) { bh = uh; bw = r(uh * a); if (bw > uw) bw = uw }
            sw = clamp(r(bw * s), minw, maxw); sh = r(bh * s)
            k = uh / sh; if (maxw / sw < k) k = maxw / sw; if (k > 1) k = 1
            fw = clamp(r(sw * k), minw, maxw); fh = r(fw / a)
            if (fh > uh) { fh = uh; fw = r(uh * a); if (fw > maxw) fw = maxw }
            print fw, fh
        }'
}

read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w, h }')
# Around the editor, JUCE's Standalone window draws a 4 px resize border on each side, a
# 26 px title bar and the 30 px "input is muted" bar.
frame_w=8
frame_h=64
window_size_for() {
    local w h
    read -r w h < <(editor_size "$screen_w" "$screen_h" "$1")
    echo "$((w + frame_w))x$((h + frame_h))"
}
size100=$(window_size_for 1.0)
size75=$(window_size_for 0.75)
pass "expecting ${size100} at 100 % and ${size75} at 75 % on a ${screen_w}x${screen_h} screen"

# Positions inside the window (the editor starts 4 px in and 60 px down) of the menu bar's
# buttons, from the bar's layout at the current editor width.
editor_x=4
editor_y=60
bar_points() {
    local win_w win_h
    IFS=x read -r win_w win_h < <(window_size "$window")
    awk -v w="$((win_w - frame_w))" -v h="$((win_h - frame_h))" -v ox="$editor_x" -v oy="$editor_y" \
        'function r(x) { return int(x + 0.5) }
        BEGIN {
            H = r(h * 0.10); pad = 0.12 * H; if (pad < 6) pad = 6
            S = 0.9 * H - 2 * pad; S = r(S < 18 ? 18 : S); P = r(0.24 * w)
            save_x = r(0.5 * w - 0.8 * P + P + 0.01 * w) + r(1.8 * H) / 2; save_y = r(pad) + S / 2
            z = 0.8 * H; gear_x = r(0.9 * w) + z / 2; gear_y = H / 2
            print int(ox + save_x), int(oy + save_y), int(ox + gear_x), int(oy + gear_y), r(0.33 * H)
        }'
}

# A key pressed as a hand presses it, held for a tenth of a second: long enough for the
# dialog it closes to be gone before the key comes up.
press() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
}

click_in_window() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

open_dialogs() {
    local id
    for id in $(app_windows_named 'Save Preset|Overwrite Preset\?|Rename Preset|Delete Preset\?|Success'); do
        xdotool getwindowname "$id" 2>/dev/null
    done | sort | paste -sd, -
}

# Waits for the dialog to be on screen and to be the active window: keys typed before the
# window manager has handed it the keyboard go elsewhere, for any app.
wait_for_dialog() {
    local id
    for _ in $(seq 1 200); do
        id=$(app_windows_named "$1" | head -n1)
        if [ -n "$id" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; then
            return 0
        fi
        sleep 0.05
    done
    fail "no active '$1' dialog within 10 s (windows: $(describe_windows))"
}

# Waits a moment (well inside the notice's own 3 s) and checks that nothing is open;
# whatever is, is cancelled so that the next step starts clean.
expect_no_dialog() {
    sleep 1
    local open
    open=$(open_dialogs)
    [ -z "$open" ] && return 0
    bad "$1: still or newly open: $open"
    for _ in 1 2 3; do
        [ -z "$(open_dialogs)" ] && break
        press Escape
        sleep 0.5
    done
    return 1
}

# ---------------------------------------------------------------- first window, fresh
right=0
for i in $(seq 1 "$fresh_launches"); do
    home="$work/fresh-$i"
    mkdir -p "$home"
    launch_expecting "$home" "$size100" "launch $i on fresh preferences"
    if [ "$i" -lt "$fresh_launches" ]; then
        quit_app
    fi
done
[ "$right" -eq "$fresh_launches" ] \
    && pass "$fresh_launches launches on fresh preferences, each right after the window manager started, opened at $size100"

# ---------------------------------------------------------------- dialogs and the keyboard
presets="$home/.local/share/OdrinAudio/Velk Vevudov/version_$version/Presets"
read -r save_x save_y gear_x gear_y item_h < <(bar_points)

# The window is active when the user reaches for the Save button.
xdotool windowactivate --sync "$window" 2>/dev/null || true
click_in_window "$save_x" "$save_y"
wait_for_dialog "Save Preset"
xdotool type --delay 30 "Typed Name"
press Return
wait_for_dialog "Success"
if [ -f "$presets/Typed Name.xml" ]; then
    pass "a name typed straight into the save prompt was saved with Return"
else
    bad "the typed name did not reach the field; presets saved: $(ls "$presets" 2>/dev/null | paste -sd, -)"
fi

press Return
if expect_no_dialog "Return on the notice"; then pass "Return closed the notice and opened nothing"; fi

# Back in the main window, as a user comes back to it; the keyboard focus inside it is
# wherever the app left it.
xdotool windowactivate --sync "$window" 2>/dev/null || true
press Return
if expect_no_dialog "Return in the main window after saving"; then
    pass "Return in the main window after saving opens nothing"
fi

before=$(ls "$presets" | paste -sd, -)
click_in_window "$save_x" "$save_y"
wait_for_dialog "Save Preset"
press Escape
if expect_no_dialog "Escape on the save prompt"; then pass "Escape closed the save prompt"; fi
[ "$(ls "$presets" | paste -sd, -)" = "$before" ] || bad "Escape on the save prompt changed the presets"

# The current preset is the one just saved, so the prompt proposes its name and asks first.
click_in_window "$save_x" "$save_y"
wait_for_dialog "Save Preset"
press Return
wait_for_dialog "Overwrite Preset\\?"
press Escape
if expect_no_dialog "Escape on the overwrite question"; then pass "Escape closed the overwrite question"; fi
click_in_window "$save_x" "$save_y"
wait_for_dialog "Save Preset"
press Return
wait_for_dialog "Overwrite Preset\\?"
press Return
wait_for_dialog "Success"
press Return
if expect_no_dialog "Return through save, overwrite and the notice"; then
    pass "Return through save, overwrite and the notice leaves nothing open"
fi

# ---------------------------------------------------------------- 75 % made the default
# The display-size menu: a header, 50 % ... 150 %, a separator and "Make Default", with a
# 2 px border; its items are found from its bottom edge.
menu_point() {
    local menu geometry
    for _ in $(seq 1 60); do
        menu=$(app_windows_named menu | head -n1)
        [ -n "$menu" ] && break
        sleep 0.05
    done
    [ -n "$menu" ] || fail "the display-size menu did not open"
    geometry=$(xdotool getwindowgeometry --shell "$menu" | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } /^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print x, y, w, h }')
    read -r mx my mw mh <<<"$geometry"
    local bottom=$((my + mh - 2))
    case "$1" in
        default) echo "$((mx + mw / 2)) $((bottom - item_h / 2))" ;;
        *) echo "$((mx + mw / 2)) $((bottom - item_h - 6 - (5 - $1) * item_h + item_h / 2))" ;;
    esac
}
click_menu() {
    local x y
    read -r x y < <(menu_point "$1")
    # A menu takes a click only once the pointer has been over the item for a moment.
    sleep 0.3
    xdotool mousemove "$x" "$y"
    sleep 0.2
    xdotool mousemove "$((x + 2))" "$y"
    sleep 0.2
    xdotool click 1
}

click_in_window "$gear_x" "$gear_y"
click_menu 1 # 75 %
sleep 1.5
window=$(main_window)
size=$(window_size "$window")
[ "$size" = "$size75" ] || fail "choosing 75% gave $size, not $size75"
read -r save_x save_y gear_x gear_y item_h < <(bar_points)
click_in_window "$gear_x" "$gear_y"
click_menu default
sleep 0.5
# "Make Default" opens the menu again to show its tick; a click on the title bar closes it.
click_in_window 200 12
settings=$(find "$home" -path "*/version_$version/Velk Vevudov.settings" | head -n1)
grep -q 'name="defaultGuiScalePreset" val="75"' "$settings" 2>/dev/null \
    || fail "\"Make Default\" at 75% did not store 75 as the default"
quit_app

right=0
for i in $(seq 1 "$restarts"); do
    launch_expecting "$home" "$size75" "restart $i after \"Make Default\" at 75%"
    quit_app
done
[ "$right" -eq "$restarts" ] \
    && pass "$restarts restarts after \"Make Default\" at 75%, each right after the window manager started, opened at $size75"

[ "$problems" -eq 0 ] || { echo "$problems finding(s)"; exit 1; }
