#!/usr/bin/env bash
# The engine stands apart from the UI: outside source/ui no file includes a
# "ui/" header, except the one that creates the editor, and that one only the
# editor's own header. Argument: the repository root.
set -u
root="${1:-$(dirname "$0")/../..}"
cd "$root" || { echo "no repository at $root"; exit 1; }
allowed_file="source/processor/FenkAudioProcessor.cpp"
allowed_header="ui/editor/FenkAudioProcessorEditor.h"
status=0
for folder in source plim-plug; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        file="${hit%%:*}"
        rest="${hit#*:}"
        line="${rest#*:}"
        case "$file" in source/ui/*) continue ;; esac
        if [ "$file" = "$allowed_file" ] && grep -Eq "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]${allowed_header}[\">]" <<<"$line"; then
            continue
        fi
        echo "UI header outside the UI: $hit"
        status=1
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]ui/' "$folder" \
                 --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.mm' || true)
done
[ $status -eq 0 ] && echo "no file outside source/ui includes a ui/ header (but $allowed_file: $allowed_header)"
exit $status
