#!/usr/bin/env bash
# Find All Files with recursion and folders over 20,000 files in 2,000 folders, against
# "cmd /c dir /s /b" of the same tree, both under Wine in the test build's prefix, timed as whole
# processes, in turn, five times each; prints the median of each and their ratio.
#   bench/file_search/run.sh [WORKDIR]     (default /tmp/qor-bench-file-search)
# QOR_BENCH_PREFIX chooses another Wine prefix (its wineserver is stopped at the end).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_ROOT=${QOR_BUILD_ROOT:-$ROOT/build}
work=${1:-/tmp/qor-bench-file-search}
prefix=${QOR_BENCH_PREFIX:-$BUILD_ROOT/win64/wineprefix}
runs=5

log() { printf '==> %s\n' "$*" >&2; }

[ -f "$BUILD_ROOT/win64/build.ninja" ] || "$ROOT/dev" build win64
cmake --build "$BUILD_ROOT/win64" --target file_search_bench >/dev/null
"$ROOT/scripts/wine-run" --prefix "$prefix" --init

# 100 folders of 19 folders each (2,000 folders), 10 files in every folder (20,000 files).
tree=$work/tree
if [ ! -f "$work/tree.done" ]; then
    log "building the tree in $tree"
    rm -rf "$work"
    mkdir -p "$tree"
    ten_files() {
        (cd "$1" && touch file0.txt file1.txt file2.txt file3.txt file4.txt file5.txt \
            file6.txt file7.txt file8.txt "file 9.dat")
    }
    for top in $(seq -w 0 99); do
        for sub in $(seq -w 0 18); do
            mkdir -p "$tree/top$top/sub$sub"
            ten_files "$tree/top$top/sub$sub"
        done
        ten_files "$tree/top$top"
    done
    touch "$work/tree.done"
fi
folders=$(find "$tree" -mindepth 1 -type d | wc -l)
files=$(find "$tree" -type f | wc -l)
log "$files files in $folders folders"

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINE=/usr/lib/wine/wine64
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
windows_tree="Z:${tree//\//\\}"
bench_exe=$BUILD_ROOT/win64/bench/file_search_bench.exe

find_all_files() { "$WINE" "$bench_exe" "$windows_tree" >"$work/find.out"; }
dir_s_b() { "$WINE" cmd /c dir /s /b "$windows_tree" >"$work/dir.out"; }

# Once each to warm the caches and check that both list the whole tree.
find_all_files
dir_s_b
log "Find All Files: $(cat "$work/find.out")"
log "dir /s /b: $(wc -l <"$work/dir.out") lines"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/find.times"
: >"$work/dir.times"
for _ in $(seq "$runs"); do
    seconds find_all_files >>"$work/find.times"
    seconds dir_s_b >>"$work/dir.times"
done
find_median=$(median <"$work/find.times")
dir_median=$(median <"$work/dir.times")
printf 'Find All Files (whole process): median %.3f s of %d runs\n' "$find_median" "$runs"
printf 'cmd /c dir /s /b (whole process): median %.3f s of %d runs\n' "$dir_median" "$runs"
awk -v a="$find_median" -v b="$dir_median" 'BEGIN { printf "ratio: %.2f\n", a / b }'
