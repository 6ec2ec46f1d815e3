#!/usr/bin/env bash
# The runner's statement cycle under Wine (runner_bench.exe): statements per second of the
# straight, loop and command scripts, without and with a language, against the goal of
# 1,000,000 statements per second. The ratio is our time per statement over the goal's.
#   bench/runner/run.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

goal=1000000
bench_build win64 runner_bench
bench_keep_server
bench_wine_env
exe=$BENCH_BUILD_ROOT/win64/bench/runner_bench.exe
rates=$(bench_median_fields sh -c "'$BENCH_WINE' '$exe' | awk '{ print \$1 \"/\" \$2, \$(NF - 1) }'")
while read -r key rate; do
    [ -n "$key" ] || continue
    script=${key%/*} language=${key#*/}
    [ "$language" = none ] && language="no language" || language="a language"
    bench_row "statement cycle, $script script, $language" \
        "$(bench_format "$rate") statements/s" "goal $(bench_format $goal) statements/s" \
        "$(bench_ratio $goal "$rate")"
done <<<"$rates"
