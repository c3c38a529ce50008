#!/usr/bin/env bash
# Every picture and link that the given Markdown files name must exist: relative files,
# and #anchors, which must match a heading of the file they point into (GitHub's rule:
# lower case, punctuation dropped, spaces as hyphens). Web addresses are not fetched.
# Pictures under docs/images that no file names are reported too: they would be shipped
# and committed for nothing.
#
# Usage: check_links.sh SOURCE_DIR FILE.md...   (files relative to SOURCE_DIR)
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 SOURCE_DIR FILE.md..." >&2
    exit 2
fi
root=$(cd "$1" && pwd)
shift
# shellcheck source=../checks.sh
. "$root/tests/checks.sh"

# Link targets of a Markdown file, one a line, outside fenced code blocks: the (target)
# of [text](target) and ![alt](target), and the src of <img> tags.
targets() {
    awk '
        /^[[:space:]]*```/ { fenced = !fenced; next }
        fenced { next }
        {
            line = $0
            gsub(/`[^`]*`/, "", line)
            while (match(line, /\]\([^)]*\)/)) {
                t = substr(line, RSTART + 2, RLENGTH - 3)
                sub(/[[:space:]]+".*"$/, "", t)
                print t
                line = substr(line, RSTART + RLENGTH)
            }
            line = $0
            while (match(line, /<img[^>]*src="[^"]*"/)) {
                t = substr(line, RSTART, RLENGTH)
                sub(/.*src="/, "", t); sub(/"$/, "", t)
                print t
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$1"
}

# The anchors GitHub gives the headings of a Markdown file.
anchors() {
    awk '
        /^[[:space:]]*```/ { fenced = !fenced; next }
        fenced { next }
        /^#+[[:space:]]/ {
            h = $0
            sub(/^#+[[:space:]]+/, "", h)
            h = tolower(h)
            gsub(/[^a-z0-9 _-]/, "", h)
            gsub(/ /, "-", h)
            print h
        }' "$1"
}

named_images=()
for doc in "$@"; do
    file="$root/$doc"
    [ -f "$file" ] || { fail "$doc does not exist"; continue; }
    dir=$(dirname "$file")
    count=0
    while IFS= read -r target; do
        count=$((count + 1))
        case "$target" in
            http://*|https://*|mailto:*) pass; continue ;;
            "") fail "$doc: an empty link"; continue ;;
        esac
        path=${target%%#*}
        anchor=""
        [[ "$target" == *"#"* ]] && anchor=${target#*#}
        linked="$file"
        if [ -n "$path" ]; then
            linked="$dir/$path"
            if [ ! -e "$linked" ]; then
                fail "$doc: $target does not exist"
                continue
            fi
            case "$path" in
                *.png)
                    named_images+=("$(cd "$(dirname "$linked")" && pwd)/$(basename "$linked")")
                    if [ "$(head -c 8 "$linked" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
                        fail "$doc: $target is not a PNG picture"
                        continue
                    fi ;;
            esac
        fi
        if [ -n "$anchor" ]; then
            if [[ "$linked" != *.md ]] || ! anchors "$linked" | grep -Fxq "$anchor"; then
                fail "$doc: $target names no heading"
                continue
            fi
        fi
        pass
    done < <(targets "$file")
    [ "$count" -gt 0 ] || fail "$doc names no link or picture at all"
done

if [ -d "$root/docs/images" ]; then
    while IFS= read -r -d '' image; do
        used=0
        for n in "${named_images[@]}"; do [ "$n" = "$image" ] && { used=1; break; }; done
        if [ "$used" = 1 ]; then pass; else fail "${image#"$root/"} is named by none of: $*"; fi
    done < <(find "$root/docs/images" -type f -print0)
fi

finish
