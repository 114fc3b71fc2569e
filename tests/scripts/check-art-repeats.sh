#!/usr/bin/env bash
# The art generator reads no clock and no random source: drawing the art list
# again must give the very bytes that the build embedded (55 drawings and the
# two smaller copies of the 46 images drawn at four times their size).
set -u
artgen="$1" list="$2" built="$3"
[ -x "$artgen" ] || { echo "no art generator at $artgen"; exit 1; }
again=$(mktemp -d "${TMPDIR:-/tmp}/fenk-art.XXXXXX")
trap 'rm -rf "$again"' EXIT
"$artgen" "$list" "$again" || { echo "the art generator failed"; exit 1; }
count=$(find "$again" -type f | wc -l)
[ "$count" -eq 147 ] || { echo "expected 147 drawn files, got $count"; exit 1; }
if ! diff -r "$built" "$again" >/dev/null; then
    echo "a second drawing differs from the built art:"; diff -rq "$built" "$again" | head -10; exit 1
fi
echo "all $count files drawn again byte for byte"
