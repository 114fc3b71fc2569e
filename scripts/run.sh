#!/usr/bin/env bash
# Sets up, builds and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh Fenk_Standalone
exec "${FENK_BUILD_DIR:-build}/Fenk_artefacts/Release/Standalone/Fenk" "$@"
