#!/usr/bin/env bash
# Runs the named benchmarks (bench/NAME/run.sh) in turn, each adding its rows to ROWS; a
# benchmark that fails gets a FAILED row and the others still run. ./dev bench calls it under a
# persistent wineserver and an Xvfb of its own.
#   bench/all.sh ROWS NAME...
set -uo pipefail
rows=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failed=0
for name in "$@"; do
    printf '==> benchmark %s\n' "$name" >&2
    start=$(date +%s)
    if ! QOR_BENCH_ROWS=$rows QOR_BENCH_SERVER=1 "$here/$name/run.sh"; then
        printf '%s\tFAILED\t-\t-\n' "$name" >>"$rows"
        failed=1
    fi
    printf '==> benchmark %s: %d s\n' "$name" $(($(date +%s) - start)) >&2
done
exit $failed
