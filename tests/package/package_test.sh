#!/usr/bin/env bash
# The Debian package as a user gets it: built from this tree, checked by lintian,
# unpacked with dpkg-deb -x into a scratch root (never installed), and from there
#  - the VST3 and LV2 bundles loaded through JUCE's hosting (velk-hostcheck), which also
#    compares their output with the packaged velk-render's;
#  - the LV2 described by lv2info;
#  - the packaged velk-render run;
#  - the desktop entry and the AppStream metainfo validated, and what they name present.
#
# Usage: package_test.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR VELK_HOSTCHECK
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 SOURCE_DIR BUILD_DIR SCRATCH_DIR VELK_HOSTCHECK" >&2
    exit 2
fi
source_dir=$(cd "$1" && pwd)
# shellcheck source=../checks.sh
. "$source_dir/tests/checks.sh"
build_dir=$(cd "$2" && pwd)
work=$3
hostcheck=$4
app_id=com.odrinaudio.velkvevudov
uri="https://odrinaudio.com/plugins/velk-vevudov"

for tool in lintian lv2info desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup test" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/home"
cd "$work"

deb=$("$source_dir/packaging/make-deb" "$build_dir" "$work")
check "the package is named velk-vevudov_<version>_<arch>.deb" \
    eval '[[ "$(basename "$deb")" =~ ^velk-vevudov_[0-9]+\.[0-9]+\.[0-9]+_$(dpkg --print-architecture)\.deb$ ]]'

#------------------------------------------------------------------------------ lintian
lintian --fail-on error "$deb" >lintian.txt 2>&1 && lintian_status=0 || lintian_status=$?
check "lintian reports no errors" [ "$lintian_status" -eq 0 ]
grep -E '^[EW]: ' lintian.txt || true

#------------------------------------------------------------------------------ contents
dpkg-deb -x "$deb" root
r="$work/root"
vst3="$r/usr/lib/vst3/Velk Vevudov.vst3"
lv2="$r/usr/lib/lv2/Velk Vevudov.lv2"
for f in "$vst3/Contents/x86_64-linux/Velk Vevudov.so" "$lv2/manifest.ttl" \
         "$r/usr/bin/velk-vevudov" "$r/usr/bin/velk-render" \
         "$r/usr/share/applications/$app_id.desktop" \
         "$r/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
         "$r/usr/share/metainfo/$app_id.metainfo.xml" \
         "$r/usr/share/man/man1/velk-render.1.gz" "$r/usr/share/man/man1/velk-vevudov.1.gz" \
         "$r/usr/share/doc/velk-vevudov/copyright" "$r/usr/share/doc/velk-vevudov/manual.md" \
         "$r/usr/share/doc/velk-vevudov/images/editor.png"; do
    check "the package holds ${f#"$r"}" [ -f "$f" ]
done
check "the command-line tools are executable" eval '[ -x "$r/usr/bin/velk-vevudov" ] && [ -x "$r/usr/bin/velk-render" ]'

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# What the binaries link comes from dpkg-shlibdeps; the X11 libraries JUCE opens itself.
depends_names=$(sed -e 's/ *([^)]*)//g' -e 's/, */\n/g' <<<"$depends")
for p in libc6 libstdc++6 libasound2 libfftw3-single3 libfreetype6 libx11-6; do
    check "Depends names $p" grep -Fqx "$p" <<<"$depends_names"
done
check "Depends carries version bounds from the libraries' symbols" grep -Eq 'libc6 \(>= [0-9]' <<<"$depends"

#------------------------------------------------------------------------------ the bundles in hosts
# A private HOME, so that nothing a developer installed in ~/.vst3 or ~/.lv2 is picked up.
if HOME="$work/home" "$source_dir/scripts/with-display" --private "$hostcheck" \
        --vst3 "$vst3" --lv2 "$lv2" --render "$r/usr/bin/velk-render" --scratch "$work/hostcheck" \
        --gtest_brief=1 >hostcheck.txt 2>&1; then
    pass "both packaged bundles pass the JUCE host check"
else
    fail "both packaged bundles pass the JUCE host check" "$(grep -E 'FAILED|Failure' hostcheck.txt | head -n 10)"
fi

LV2_PATH="$r/usr/lib/lv2" lv2info "$uri" >lv2info.txt 2>&1 || true
check "lv2info finds the packaged LV2 by its URI" grep -Eq '^\s*Name:\s+Velk Vevudov$' lv2info.txt
check "lv2info loads its binary from the unpacked /usr/lib/lv2" \
    grep -Eq "^\s*Binary:\s+file://${r// /%20}/usr/lib/lv2/Velk%20Vevudov\.lv2/[^/]+\.so\$" lv2info.txt

#------------------------------------------------------------------------------ velk-render
"$r/usr/bin/velk-render" --help >render-help.txt 2>&1 && help_status=0 || help_status=$?
check "the packaged velk-render --help exits 0" [ "$help_status" -eq 0 ]
check "and prints its usage" grep -q '^Usage: velk-render' render-help.txt

#------------------------------------------------------------------------------ desktop integration
desktop="$r/usr/share/applications/$app_id.desktop"
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
check "the desktop entry starts a packaged program (${exec_name:-none})" [ -x "$r/usr/bin/${exec_name:-none}" ]
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
check "the desktop entry's icon is packaged (${icon_name:-none})" \
    [ -f "$r/usr/share/icons/hicolor/scalable/apps/${icon_name:-none}.svg" ]
check "appstreamcli validates the metainfo" appstreamcli validate --no-net "$r/usr/share/metainfo/$app_id.metainfo.xml"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$r/usr/share/metainfo/$app_id.metainfo.xml")
check "the metainfo launches the packaged desktop entry (${launchable:-none})" \
    [ -f "$r/usr/share/applications/${launchable:-none}" ]

finish
