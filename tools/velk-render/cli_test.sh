#!/usr/bin/env bash
# Command-line checks of velk-render: renders of the supported formats, latency
# handling, bypass transparency, the summary, and refusal of bad input without leaving
# any file behind.
#
# Usage: cli_test.sh VELK_RENDER SCRATCH_DIR [VELK_WAVGEN]
# VELK_WAVGEN defaults to the velk-wavgen next to VELK_RENDER. Everything is written to
# SCRATCH_DIR/velk-render-cli, which is emptied first.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 VELK_RENDER SCRATCH_DIR [VELK_WAVGEN]" >&2
    exit 2
fi

absolute() { (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")"); }

RENDER=$(absolute "$1")
WAVGEN=$(absolute "${3:-$(dirname "$1")/velk-wavgen}")
for tool in "$RENDER" "$WAVGEN"; do
    [ -x "$tool" ] || { echo "$0: not an executable: $tool" >&2; exit 2; }
done

mkdir -p "$2"
WORK="$(cd "$2" && pwd)/velk-render-cli"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS: $1"; }
fail() { failed=$((failed + 1)); echo "FAIL: $1: $2"; }

# Runs velk-render, keeping its exit status in $rc and its output in out.txt/err.txt.
render() {
    rc=0
    "$RENDER" "$@" >out.txt 2>err.txt || rc=$?
}

# The value of KEY in velk-wavgen --info's key=value line.
info() { { "$WAVGEN" --info "$1" 2>/dev/null || true; } | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# The value after "KEY:" in a --summary printed to out.txt.
summary_value() { sed -n "s/^$1: *//p" out.txt; }

# velk-render's temporary files are hidden files named .OUTPUT.velk-render-XXXXXX.
no_leftovers() { [ -z "$(find . -maxdepth 1 -name '.*.velk-render-*')" ]; }

wavgen() { "$WAVGEN" "$@"; }

#------------------------------------------------------------------------------ inputs
wavgen --out stereo24.wav --rate 48000 --channels 2 --seconds 2.5 --bits 24 --signal mix --freq 997
wavgen --out mono16.wav --rate 44100 --channels 1 --samples 44101 --bits 16 --signal sine --freq 3000
wavgen --out stereo32f.wav --rate 96000 --channels 2 --samples 50000 --bits 32f --signal noise --level -3
wavgen --out empty.wav --rate 48000 --channels 2 --samples 0 --bits 24
wavgen --out pcm8.wav --channels 2 --samples 1000 --bits 8
wavgen --out pcm32i.wav --channels 2 --samples 1000 --bits 32i
wavgen --out float64.wav --channels 2 --samples 1000 --bits 64f
wavgen --out three.wav --channels 3 --samples 1000 --bits 16
head -c 20000 stereo24.wav >truncated.wav
echo "this is not a WAV file" >text.wav
: >zero-bytes.wav
mkdir -p a-directory.wav

#------------------------------------------------------------------------------ help and listing
render --help
if [ "$rc" -eq 0 ] && grep -q '^Usage: velk-render' out.txt && [ ! -s err.txt ]; then
    pass "--help prints usage and exits 0"
else
    fail "--help" "exit $rc"
fi

render --list-params
missing=""
for id in power oversampling frequency width drive amount character mix output; do
    grep -q "^$id " out.txt || missing="$missing $id"
done
if [ "$rc" -eq 0 ] && [ -z "$missing" ] && grep -q '^frequency .*20 to 20000' out.txt; then
    pass "--list-params lists every ID with its range"
else
    fail "--list-params" "exit $rc, missing:${missing:- none}"
fi

#------------------------------------------------------------------------------ normal renders
check_render() { # NAME INPUT OUTPUT -- render options...
    local name=$1 input=$2 output=$3
    shift 4
    render "$@" "$input" "$output"
    if [ "$rc" -ne 0 ]; then
        fail "$name" "exit $rc: $(head -n 1 err.txt)"
        return
    fi
    local want got
    want="$(info "$input" channels) $(info "$input" rate) $(info "$input" frames) float 32"
    got="$(info "$output" channels) $(info "$output" rate) $(info "$output" frames) $(info "$output" encoding) $(info "$output" bits)"
    if [ "$want" != "$got" ]; then
        fail "$name" "expected channels/rate/frames/format '$want', got '$got'"
    elif [ -s err.txt ]; then
        fail "$name" "unexpected stderr: $(head -n 1 err.txt)"
    elif ! no_leftovers; then
        fail "$name" "temporary file left behind"
    else
        pass "$name"
    fi
}

check_render "stereo 24-bit 48 kHz renders to a float WAV of the input's length" stereo24.wav out-stereo24.wav --
check_render "mono 16-bit 44.1 kHz, odd length, block 100" mono16.wav out-mono16.wav -- --block 100
check_render "stereo 32-bit float 96 kHz at 8x, block 1000" stereo32f.wav out-stereo32f.wav -- --set oversampling=8x -b 1000
check_render "--trim-latency keeps the input's length (stereo)" stereo24.wav trim-stereo24.wav -- --trim-latency
check_render "--trim-latency keeps the input's length (mono, block 37)" mono16.wav trim-mono16.wav -- --trim-latency --block 37
check_render "-i/-o and --opt=value forms" stereo24.wav out-forms.wav -- --block=256 --set=drive=12 -s amount=80
check_render "an empty input gives an empty output" empty.wav out-empty.wav -- --trim-latency

# The exciter has to change the signal, or the processor was never in the path.
render --trim-latency --set amount=100 --set drive=12 stereo24.wav excited.wav
if [ "$rc" -eq 0 ] && ! wavgen --compare stereo24.wav excited.wav --tolerance 1e-3 >cmp.txt; then
    pass "with the exciter on, the output differs from the input"
else
    fail "exciter on" "exit $rc; $(cat cmp.txt 2>/dev/null)"
fi

#------------------------------------------------------------------------------ bypass and latency
for case in "stereo24.wav 512" "mono16.wav 37" "stereo32f.wav 4096"; do
    read -r input block <<<"$case"
    render --set power=0 --trim-latency --block "$block" "$input" "bypass-$input"
    if [ "$rc" -eq 0 ] && wavgen --compare "$input" "bypass-$input" --tolerance 1e-6 >cmp.txt; then
        pass "power=0 with --trim-latency reproduces $input (block $block)"
    else
        fail "power=0 --trim-latency on $input" "exit $rc; $(cat cmp.txt 2>/dev/null)"
    fi
done

render --summary --set power=off stereo24.wav bypass-delayed.wav
latency=$(summary_value latency | sed -n 's/^\([0-9][0-9]*\) samples.*/\1/p')
if [ "$rc" -ne 0 ] || [ -z "$latency" ]; then
    fail "untrimmed bypass" "exit $rc, no latency in the summary"
elif [ "$latency" -gt 0 ] && wavgen --compare stereo24.wav bypass-delayed.wav --tolerance 1e-6 >/dev/null; then
    fail "untrimmed bypass" "output lines up with the input although the latency is $latency"
elif wavgen --compare stereo24.wav bypass-delayed.wav --tolerance 1e-6 --shift "$latency" >cmp.txt; then
    pass "without --trim-latency the output is the input delayed by the reported $latency samples"
else
    fail "untrimmed bypass" "not the input delayed by $latency: $(cat cmp.txt)"
fi

#------------------------------------------------------------------------------ summary
render --summary --set oversampling=2x --set oversampling=8x stereo24.wav summary.wav
rtf=$(summary_value 'real-time factor' | awk '{print $1}')
if [ "$rc" -eq 0 ] && [ "$(summary_value oversampling)" = "8x" ] && [ "$(summary_value 'block size')" = "512" ] \
   && [ "$(summary_value channels)" = "2" ] && [ "$(summary_value 'sample rate')" = "48000 Hz" ] \
   && summary_value length | grep -q '^120000 samples (2.500 s)$' \
   && awk -v r="$rtf" 'BEGIN { exit !(r + 0 > 0) }'; then
    pass "--summary reports format, block size, the last oversampling given and a real-time factor"
else
    fail "--summary" "exit $rc: $(tr '\n' '|' <out.txt)"
fi

# Levels in the summary against velk-wavgen's own decoding of both files.
level_ok() { # SUMMARY_KEY FILE INFO_KEY
    local said measured
    said=$(summary_value "$1" | awk '{print $1}')
    measured=$(info "$2" "$3")
    awk -v a="$said" -v b="$measured" 'BEGIN { d = a - b; exit !(a != "" && d < 0.011 && d > -0.011) }'
}
if level_ok "input peak" stereo24.wav peak_dbfs && level_ok "input RMS" stereo24.wav rms_dbfs \
   && level_ok "output peak" summary.wav peak_dbfs && level_ok "output RMS" summary.wav rms_dbfs; then
    pass "--summary peak and RMS agree with the files"
else
    fail "--summary levels" "$(grep -E 'peak|RMS' out.txt | tr '\n' '|') vs input $(info stereo24.wav peak_dbfs)/$(info stereo24.wav rms_dbfs) output $(info summary.wav peak_dbfs)/$(info summary.wav rms_dbfs)"
fi

render --summary --set oversampling=3 mono16.wav summary-index.wav
if [ "$rc" -eq 0 ] && [ "$(summary_value oversampling)" = "8x" ]; then
    pass "oversampling accepts the choice index"
else
    fail "oversampling index" "exit $rc, got '$(summary_value oversampling)'"
fi

# Summary goes to stdout only; a plain render prints nothing at all.
render stereo24.wav quiet.wav
if [ "$rc" -eq 0 ] && [ ! -s out.txt ] && [ ! -s err.txt ]; then
    pass "a render without --summary prints nothing"
else
    fail "quiet render" "exit $rc, stdout $(wc -c <out.txt) bytes, stderr $(wc -c <err.txt) bytes"
fi

#------------------------------------------------------------------------------ bad input
# Each case must fail with one "velk-render: error:" line on stderr, print nothing on
# stdout, and leave neither the output nor a temporary file.
expect_error() { # NAME MESSAGE_PATTERN -- velk-render arguments (output is bad-out.wav)
    local name=$1 pattern=$2
    shift 3
    rm -f bad-out.wav
    render "$@"
    local lines
    lines=$(wc -l <err.txt)
    if [ "$rc" -eq 0 ]; then
        fail "$name" "exit 0"
    elif [ "$lines" -ne 1 ] || ! grep -q '^velk-render: error: ' err.txt; then
        fail "$name" "expected one error line, got $lines: $(tr '\n' '|' <err.txt)"
    elif ! grep -qiE -- "$pattern" err.txt; then
        fail "$name" "message does not match /$pattern/: $(cat err.txt)"
    elif [ -s out.txt ]; then
        fail "$name" "printed on stdout"
    elif [ -e bad-out.wav ] || ! no_leftovers; then
        fail "$name" "left a file behind"
    else
        pass "$name (exit $rc)"
    fi
}

expect_error "missing input file" "no such file" -- missing.wav bad-out.wav
expect_error "input is a directory" "directory" -- a-directory.wav bad-out.wav
expect_error "input is not a WAV" "not a WAV" -- text.wav bad-out.wav
expect_error "input is empty" "not a WAV" -- zero-bytes.wav bad-out.wav
expect_error "8-bit input" "8-bit" -- pcm8.wav bad-out.wav
expect_error "32-bit integer input" "32-bit integer" -- pcm32i.wav bad-out.wav
expect_error "64-bit float input" "64-bit float" -- float64.wav bad-out.wav
expect_error "three channels" "3 channels" -- three.wav bad-out.wav
expect_error "truncated input" "truncated" -- truncated.wav bad-out.wav
expect_error "unknown parameter ID lists the valid IDs" "power, oversampling, frequency" -- --set colour=3 stereo24.wav bad-out.wav
expect_error "value not a number" "not a number" -- --set drive=loud stereo24.wav bad-out.wav
expect_error "value above the range" "20 to 20000" -- --set frequency=20001 stereo24.wav bad-out.wav
expect_error "value below the range" "0.25 to 5" -- --set width=0.1 stereo24.wav bad-out.wav
expect_error "value infinite" "not a number" -- --set output=inf stereo24.wav bad-out.wav
expect_error "unknown oversampling choice" "1x, 2x, 4x, 8x" -- --set oversampling=3x stereo24.wav bad-out.wav
expect_error "oversampling index out of range" "1x, 2x, 4x, 8x" -- --set oversampling=4 stereo24.wav bad-out.wav
expect_error "bad power value" "on/off" -- --set power=yes stereo24.wav bad-out.wav
expect_error "--set without '='" "ID=VALUE" -- --set frequency stereo24.wav bad-out.wav
expect_error "--set with an empty value" "ID=VALUE" -- --set drive= stereo24.wav bad-out.wav
expect_error "--set with an empty ID" "ID=VALUE" -- --set =3 stereo24.wav bad-out.wav
expect_error "--set without an argument" "needs a value" -- stereo24.wav bad-out.wav --set
expect_error "block size 0" "block size" -- --block 0 stereo24.wav bad-out.wav
expect_error "negative block size" "block size" -- --block -5 stereo24.wav bad-out.wav
expect_error "block size not a number" "block size" -- --block 12x stereo24.wav bad-out.wav
expect_error "block size too large" "block size" -- --block 1000000 stereo24.wav bad-out.wav
expect_error "missing input and output" "missing" --
expect_error "missing output" "missing output" -- stereo24.wav
expect_error "too many files" "unexpected argument" -- stereo24.wav bad-out.wav extra.wav
expect_error "unknown option" "unknown option" -- --frobnicate stereo24.wav bad-out.wav
expect_error "value given to a flag" "takes no value" -- --summary=yes stereo24.wav bad-out.wav
expect_error "output directory missing" "does not exist" -- stereo24.wav no-such-dir/bad-out.wav
expect_error "output is a directory" "is a directory" -- stereo24.wav a-directory.wav

# The output may not be the input under any spelling; the input must survive intact.
cp stereo24.wav original.wav
ln -sf stereo24.wav link-to-input.wav
ln -f stereo24.wav hardlink-to-input.wav
for spelling in stereo24.wav ./stereo24.wav "../$(basename "$WORK")/stereo24.wav" "$WORK/stereo24.wav" \
                link-to-input.wav hardlink-to-input.wav; do
    render stereo24.wav "$spelling"
    if [ "$rc" -ne 0 ] && grep -q '^velk-render: error: .*is the input' err.txt && cmp -s stereo24.wav original.wav \
       && no_leftovers; then
        pass "output '$spelling' is refused as the input file"
    else
        fail "output '$spelling'" "exit $rc: $(cat err.txt)"
    fi
done
rm -f link-to-input.wav hardlink-to-input.wav

if [ "$(id -u)" -ne 0 ]; then
    cp stereo24.wav unreadable.wav
    chmod 000 unreadable.wav
    expect_error "unreadable input" "permission denied" -- unreadable.wav bad-out.wav
    rm -f unreadable.wav
else
    echo "SKIP: unreadable input (running as root, which can read anything)"
fi

# A failed run must leave an existing output alone; a successful one replaces it.
cp mono16.wav existing.wav
render --set frequency=nope stereo24.wav existing.wav
if [ "$rc" -ne 0 ] && cmp -s mono16.wav existing.wav && no_leftovers; then
    pass "a failed run leaves an existing output untouched"
else
    fail "existing output after a failure" "exit $rc"
fi
render stereo24.wav existing.wav
if [ "$rc" -eq 0 ] && [ "$(info existing.wav frames)" = "$(info stereo24.wav frames)" ] \
   && [ "$(info existing.wav encoding)" = "float" ]; then
    pass "a successful run replaces an existing output"
else
    fail "replacing an existing output" "exit $rc"
fi

# Presets and host state. User presets are looked up under XDG_DATA_HOME, kept in scratch.
export XDG_DATA_HOME="$PWD/xdg"
presets="$XDG_DATA_HOME/OdrinAudio/Velk Vevudov/version_1.1.0/Presets"
mkdir -p "$presets"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PARAMETERS><PARAM id="frequency" value="1234"/><PARAM id="width" value="2.5"/></PARAMETERS>\n' > "$presets/Mine.xml"

rc=0; "$RENDER" --list-presets > out.txt 2>&1 || rc=$?
if [ "$rc" -eq 0 ] && grep -qx "  Drum Snap" out.txt && grep -q "^  Mine " out.txt && [ "$(grep -c '^  ' out.txt)" -eq 14 ]; then
    pass "--list-presets lists the thirteen factory presets and the stored user preset"
else
    fail "--list-presets" "exit $rc: $(head -c 300 out.txt)"
fi

params() { sed -n 's/^parameters: *//p' out.txt; }

render --summary --preset "Drum Snap" --set mix=50 --state-out state.bin stereo24.wav out-preset.wav
p=$(params)
if [ "$rc" -eq 0 ] && [[ "$p" == *"frequency=3300 width=1.1 drive=12.5"* ]] && [[ "$p" == *"mix=50 "* ]] && [ -s state.bin ]; then
    pass "--preset applies a factory preset, --set wins over it, --state-out writes the state"
else
    fail "--preset/--state-out" "exit $rc: $p"
fi

render --summary --state-in state.bin stereo24.wav out-state.wav
if [ "$rc" -eq 0 ] && [[ "$(params)" == *"frequency=3300 width=1.1 drive=12.5 amount=55 character=60 mix=50 "* ]] \
   && "$WAVGEN" --compare out-preset.wav out-state.wav --tolerance 0 > /dev/null; then
    pass "--state-in restores what --state-out saved, and renders the same samples"
else
    fail "--state-in" "exit $rc: $(params)"
fi

render --summary --preset-file "$presets/Mine.xml" stereo24.wav out-file.wav
if [ "$rc" -eq 0 ] && [[ "$(params)" == *"frequency=1234 width=2.5 drive=6 "* ]]; then
    pass "--preset-file loads a user preset file (missing values take their defaults)"
else
    fail "--preset-file" "exit $rc: $(params)"
fi

printf 'VC2!\x05\x00\x00\x00<a/' > damaged.bin
: > empty-preset.xml
printf 'not xml at all' > words.xml
expect_error "unknown factory preset lists the valid names" "Subtle Detail, Vocal Air" -- --preset "drum snap" stereo24.wav bad-out.wav
expect_error "state file that is not a blob" "not a Velk Vevudov state blob" -- --state-in mono16.wav stereo24.wav bad-out.wav
expect_error "damaged state blob" "damaged" -- --state-in damaged.bin stereo24.wav bad-out.wav
expect_error "missing state file" "does not exist" -- --state-in nowhere.bin stereo24.wav bad-out.wav
expect_error "empty preset file" "not a readable XML preset" -- --preset-file empty-preset.xml stereo24.wav bad-out.wav
expect_error "preset file that is not XML" "not a readable XML preset" -- --preset-file words.xml stereo24.wav bad-out.wav
expect_error "missing preset file" "does not exist" -- --preset-file nowhere.xml stereo24.wav bad-out.wav
expect_error "--state-out onto the input" "would overwrite" -- --state-out stereo24.wav stereo24.wav bad-out.wav
if [ ! -e state-not-written.bin ]; then
    render --preset nope --state-out state-not-written.bin stereo24.wav bad-out.wav
    if [ "$rc" -ne 0 ] && [ ! -e state-not-written.bin ] && [ ! -e bad-out.wav ]; then
        pass "a refused run writes no state file"
    else
        fail "state file after a refused run" "exit $rc"
    fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
