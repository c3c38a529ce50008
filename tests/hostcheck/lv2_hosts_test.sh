#!/usr/bin/env bash
# The built LV2 bundle in independent hosts from Debian:
#  - lv2info (lilv) must describe it: name, audio and atom ports, the latency port and
#    the features the wrapper requires;
#  - jalv must load it on a JACK server with the dummy backend, list its nine parameters,
#    report its latency as JACK port latency (the same as velk-render's), process a tone
#    for a few seconds, apply a parameter given on its command line, and exit cleanly
#    when its console input ends.
#
# Usage: lv2_hosts_test.sh LV2_BUNDLE SCRATCH_DIR VELK_RENDER VELK_WAVGEN
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 LV2_BUNDLE SCRATCH_DIR VELK_RENDER VELK_WAVGEN" >&2
    exit 2
fi

bundle=$(cd "$1" && pwd)
render=$3
wavgen=$4
uri="https://odrinaudio.com/plugins/velk-vevudov"
work="$2/lv2-hosts"
rm -rf "$work"
mkdir -p "$work/home"
cd "$work"

missing=()
for pair in lv2info:lilv-utils jalv:jalv jackd:jackd2 jack_lsp:jackd2 jack-play:jack-tools jack-record:jack-tools; do
    command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS: $1"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1${2:+: $2}"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# Only this bundle, and nothing a developer installed in ~/.lv2.
export LV2_PATH
LV2_PATH=$(dirname "$bundle")
export HOME="$work/home"

#------------------------------------------------------------------------------ lv2info
lv2info "$uri" >lv2info.txt 2>&1 || fail "lv2info exits 0" "$(head -n 5 lv2info.txt)"

# One line per port: index, then its types and symbol, e.g. "6 ControlPort OutputPort latency".
awk '
    /^\tPort [0-9]+:/ { if (n != "") print n, types, sym; n = $2; sub(":", "", n); types = ""; sym = ""; next }
    /^\t\tType:/ || (/^\t\t +http/ && inType) { t = $NF; sub(/.*#/, "", t); types = types " " t; inType = 1; next }
    /^\t\tSymbol:/ { sym = $2; inType = 0; next }
    { inType = 0 }
    END { if (n != "") print n, types, sym }
' lv2info.txt | sed 's/  */ /g' >ports.txt

has_port() { grep -Eq "^[0-9]+ .*$1.* $2\$" ports.txt; }
check "lv2info names the plug-in" grep -Eq '^\s*Name:\s+Velk Vevudov$' lv2info.txt
check "stereo audio input ports" eval 'has_port "AudioPort.*InputPort|InputPort.*AudioPort" audio_in_1 && has_port "AudioPort.*InputPort|InputPort.*AudioPort" audio_in_2'
check "stereo audio output ports" eval 'has_port "AudioPort.*OutputPort|OutputPort.*AudioPort" audio_out_1 && has_port "AudioPort.*OutputPort|OutputPort.*AudioPort" audio_out_2'
check "exactly four audio ports" [ "$(grep -c AudioPort ports.txt)" -eq 4 ]
check "atom ports carry the parameters in and out" eval 'has_port "AtomPort.*InputPort|InputPort.*AtomPort" in && has_port "AtomPort.*OutputPort|OutputPort.*AtomPort" out'

latency_index=$(sed -n 's/^\s*Has latency:\s*yes, reported by port \([0-9]*\)$/\1/p' lv2info.txt)
check "latency is reported by the output control port 'latency'" \
    grep -Eq "^${latency_index:-none} .*(ControlPort.*OutputPort|OutputPort.*ControlPort) latency\$" ports.txt
for feature in 'urid#map' 'options#options' 'buf-size#boundedBlockLength'; do
    check "requires $feature" eval "sed -n '/Required Features:/,/Optional Features:/p' lv2info.txt | grep -q '$feature'"
done

#------------------------------------------------------------------------------ jalv on JACK
# What our own harness says the latency is at 48 kHz, and the tone jalv will play.
"$wavgen" --out tone.wav --rate 48000 --channels 2 --seconds 8 --bits 24 --signal mix --freq 997 --level -12
"$render" --summary --no-progress tone.wav rendered.wav >render.txt
expected_latency=$(sed -n 's/^latency:\s*\([0-9]*\) samples.*/\1/p' render.txt)

export JACK_NO_AUDIO_RESERVATION=1
export JACK_DEFAULT_SERVER="velk-hostcheck-$$"
# The processes this script started and has not yet waited for.
jackd_pid=""
jalv_pid=""
play_pid=""
stop() {
    local pid=${!1}
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    eval "$1=''"
}
trap 'stop play_pid; stop jalv_pid; stop jackd_pid' EXIT

jackd -n "$JACK_DEFAULT_SERVER" -S -d dummy -r 48000 -p 512 >jackd.log 2>&1 &
jackd_pid=$!
for _ in $(seq 1 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { fail "jackd starts" "$(tail -n 5 jackd.log)"; exit 1; }

# Runs jalv with the given options, plays the tone through it and records SECONDS of its
# output into NAME.wav; its console gets 'controls' and then end of input, which is how
# a person quits jalv's console. Leaves jalv's output in NAME.jalv.txt, its exit status
# in jalv_status and the JACK latency of its output port in jalv_latency.
run_jalv() {
    local name=$1 seconds=$2
    shift 2
    rm -f console
    mkfifo console
    # jalv's console shows no UI; -s is still needed for -c to take effect.
    env -u DISPLAY jalv -n velkjalv -x "$@" "$uri" <console >"$name.jalv.txt" 2>&1 &
    jalv_pid=$!
    exec 7>console

    local up=""
    for _ in $(seq 1 100); do
        jack_lsp 2>/dev/null | grep -qx 'velkjalv:audio_out_2' && { up=1; break; }
        kill -0 "$jalv_pid" 2>/dev/null || break
        sleep 0.1
    done
    jalv_latency=""
    jalv_status=""
    if [ -z "$up" ]; then
        exec 7>&-
        fail "jalv ($name) creates its JACK ports" "$(tail -n 5 "$name.jalv.txt")"
        stop jalv_pid
        return
    fi

    jalv_latency=$(jack_lsp -l velkjalv:audio_out_1 | sed -n 's/.*playback latency = \[ *\([0-9]*\).*/\1/p')

    JACK_PLAY_CONNECT_TO="velkjalv:audio_in_%d" jack-play tone.wav >"$name.play.txt" 2>&1 &
    play_pid=$!
    sleep 0.5 # past the start of the tone and the parameter smoothing
    jack-record -p "velkjalv:audio_out_%d" -t "$seconds" "$name.wav" >"$name.record.txt" 2>&1 \
        || fail "jack-record ($name)" "$(tail -n 3 "$name.record.txt")"
    stop play_pid

    if ! kill -0 "$jalv_pid" 2>/dev/null; then
        exec 7>&-
        fail "jalv ($name) is still running after playing" "$(tail -n 5 "$name.jalv.txt")"
        stop jalv_pid
        return
    fi
    # A jalv that quits now would close the console; the write must then fail, not kill us.
    (trap '' PIPE; echo controls >&7) 2>/dev/null || true
    sleep 0.3
    exec 7>&-
    for _ in $(seq 1 100); do kill -0 "$jalv_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$jalv_pid" 2>/dev/null; then
        fail "jalv ($name) quits within 10 s of the end of its input"
        stop jalv_pid
        return
    fi
    jalv_status=0
    wait "$jalv_pid" || jalv_status=$?
    jalv_pid=""
}

info_value() { "$wavgen" --info "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

run_jalv plain 3
check "JACK shows the plug-in's latency on its output ports (${jalv_latency:-no} frames, velk-render says $expected_latency)" \
    eval '[ -n "$jalv_latency" ] && [ "$jalv_latency" = "$expected_latency" ] && [ "$jalv_latency" -gt 0 ]'
check "jalv exits with status 0 (${jalv_status:-none})" [ "${jalv_status:-1}" -eq 0 ]
check "jalv says it is exiting" grep -q '^Exiting\.\.\.' plain.jalv.txt
check "jalv prints no error" eval '! grep -qi "error" plain.jalv.txt'
for p in power oversampling frequency width drive amount character mix output; do
    check "jalv lists the parameter $p" grep -Eq "^(> )?velk_vevudov_$p = " plain.jalv.txt
done
check "exactly nine parameters in jalv" [ "$(grep -Ec '^(> )?velk_vevudov_[a-z]+ = ' plain.jalv.txt)" -eq 9 ]

frames=$(info_value plain.wav frames)
check "about 3 s of audio recorded through jalv (${frames:-0} frames)" [ "${frames:-0}" -ge 141000 ]
plain_rms=$(info_value plain.wav rms_dbfs)
check "the tone comes out of jalv (RMS ${plain_rms:-none} dBFS)" \
    awk -v r="${plain_rms:-nan}" 'BEGIN { exit !(r + 0 > -30 && r + 0 < 0) }'

run_jalv quieter 2 -s -c velk_vevudov_output=-12
check "jalv exits with status 0 when a parameter is given (${jalv_status:-none})" [ "${jalv_status:-1}" -eq 0 ]
quieter_rms=$(info_value quieter.wav rms_dbfs)
check "output=-12 set through jalv takes 12 dB off (${plain_rms:-?} -> ${quieter_rms:-?} dBFS)" \
    awk -v a="${plain_rms:-nan}" -v b="${quieter_rms:-nan}" 'BEGIN { d = a - b; exit !(d > 11.5 && d < 12.5) }'

stop jackd_pid

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
