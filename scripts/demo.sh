#!/usr/bin/env bash
# The demo, called by ./dev demo with the build root: builds the example setup of
# examples/setup and runs it under Wine as a user would, then the launcher's demo. Each demo is
# one step at the end of this file.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_ROOT=$1
build=$BUILD_ROOT/win64
artifacts=$build/artifacts
mkdir -p "$artifacts"
export QOR_ARTIFACTS="Z:$(echo "$artifacts" | tr / '\\')" QOR_ARTIFACTS_UNIX=$artifacts

say() { printf '\n== %s\n' "$*"; }

# The example setup of examples/setup, end to end in a Wine prefix of its own: its wizard
# cancelled, installing, repairing and removing, then silently; every page photographed.
run_wizard_scenario() {
    say "The example setup: wizard, maintenance and silent runs (tests/end_to_end/wizard_scenario.sh)"
    "$ROOT/tests/end_to_end/wizard_scenario.sh" "$build" "$build/demo" \
        --host-tools "$BUILD_ROOT/host"
}

scenario=0
run_wizard_scenario || scenario=$?
"$ROOT/scripts/demo-launcher.sh" "$BUILD_ROOT"
[ $scenario -eq 0 ] || { echo "demo: the wizard scenario FAILED (exit $scenario)"; exit 1; }
