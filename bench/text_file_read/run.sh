#!/usr/bin/env bash
# Read from Text File line by line in a GoTo loop against the same loop with Set Variable in its
# place, under Wine (text_file_read_bench.exe runs the two in turn, QOR_BENCH_RUNS times each,
# for files of 25,000, 50,000 and 100,000 lines). Goal: within 2x, and the same time per line
# for every length (linear in the file's length).
#   bench/text_file_read/run.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

bench_build win64 text_file_read_bench
bench_keep_server
bench_wine_env
exe=$BENCH_BUILD_ROOT/win64/bench/text_file_read_bench.exe
# "N lines: read loop R s, Set Variable loop S s, ratio X, read loop U us per line"
"$BENCH_WINE" "$exe" "$BENCH_RUNS" | tr -d '\r' | while read -r lines _ _ _ read _ _ _ _ set _ _ _ _ _ per _; do
    bench_row "Read from Text File loop, $lines lines ($per us a line)" "$(bench_format "$read" 3) s" \
        "Set Variable loop $(bench_format "$set" 3) s" "$(bench_ratio "$read" "$set")"
done
