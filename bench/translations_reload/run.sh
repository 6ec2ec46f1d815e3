#!/usr/bin/env bash
# The translation check before each statement with a language selected and unchanged files
# (translations_reload_bench.exe under Wine), against one load that reads every file, measured
# in the same process.
#   bench/translations_reload/run.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

bench_build win64 translations_reload_bench
bench_keep_server
bench_wine_env
exe=$BENCH_BUILD_ROOT/win64/bench/translations_reload_bench.exe
# "  total 0.123 s, 1.23 us per call" and "one load reading all files: 456.7 us; ...".
figures=$(bench_median_fields sh -c "'$BENCH_WINE' '$exe' | awk '
    / us per call/ { print \"check\", \$(NF - 3) }
    /one load reading all files/ { print \"load\", \$6 }'")
check=$(awk '$1 == "check" { print $2 }' <<<"$figures")
load=$(awk '$1 == "load" { print $2 }' <<<"$figures")
bench_row "translation check per statement, files unchanged" "$(bench_format "$check" 2) us" \
    "a load of every file $(bench_format "$load" 1) us" "$(bench_ratio "$check" "$load")"
