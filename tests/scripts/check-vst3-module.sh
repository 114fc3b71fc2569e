#!/usr/bin/env bash
# The VST3 module must link completely and export its entry points.
set -u
module="$1"
[ -f "$module" ] || { echo "no module at $module"; exit 1; }
status=0
unresolved=$(ldd -r "$module" 2>&1 | grep -E 'undefined symbol|not found' || true)
if [ -n "$unresolved" ]; then
    echo "unresolved symbols in $module:"; echo "$unresolved" | head -20; status=1
fi
exports=$(nm -D --defined-only "$module" | awk '{print $3}')
for sym in GetPluginFactory ModuleEntry ModuleExit; do
    if ! grep -qx "$sym" <<<"$exports"; then echo "missing export: $sym"; status=1; fi
done
[ $status -eq 0 ] && echo "module links and exports GetPluginFactory, ModuleEntry, ModuleExit"
exit $status
