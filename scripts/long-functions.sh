#!/usr/bin/env bash
# Lists the product's functions (source/, plim-plug/) of more than N lines
# (default 200), longest first: lines, file:first line, name. Uses Universal
# Ctags' end-of-definition field; lambdas count towards the function that
# holds them.
set -euo pipefail
cd "$(dirname "$0")/.."
limit="${1:-200}"
ctags -R -x --languages=C++ --kinds-C++=f --fields=+ne --_xformat='%{line} %{end} %F %N %{scope}' \
      source plim-plug 2>/dev/null \
  | awk -v limit="$limit" '$2 != "" && $2 - $1 + 1 > limit {
        scope = ($5 == "" ? "" : $5 "::"); sub(/^[a-z]+:/, "", scope)
        printf "%5d  %s:%d  %s%s\n", $2 - $1 + 1, $3, $1, scope, $4 }' \
  | sort -rn
