#!/usr/bin/env bash
# Find All Files with recursion and folders over 20,000 files in 2,000 folders
# (file_search_bench.exe), against "cmd /c dir /s /b" of the same tree, both under Wine in the
# test build's prefix, timed as whole processes, in turn.
#   bench/file_search/run.sh [WORKDIR]     (default build/bench/file_search)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

work=${1:-$BENCH_BUILD_ROOT/bench/file_search}

# 100 folders of 19 folders each (2,000 folders), 10 files in every folder (20,000 files).
tree=$work/tree
if [ ! -f "$work/tree.done" ]; then
    bench_log "building the tree in $tree"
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

bench_build win64 file_search_bench
bench_keep_server
bench_wine_env
windows_tree=$(bench_winpath "$tree")
exe=$BENCH_BUILD_ROOT/win64/bench/file_search_bench.exe

find_all_files() { "$BENCH_WINE" "$exe" "$windows_tree" >"$work/find.out"; }
dir_s_b() { "$BENCH_WINE" cmd /c dir /s /b "$windows_tree" >"$work/dir.out"; }

bench_pair "Find All Files, 20,000 files in 2,000 folders" "cmd /c dir /s /b" \
    find_all_files dir_s_b
# Both list the whole tree: every file and folder under it.
entries=$(find "$tree" -mindepth 1 | wc -l)
[ "$(tr -d '\r' <"$work/dir.out" | grep -c .)" -eq "$entries" ] ||
    bench_die "dir /s /b did not list the $entries entries"
grep -q "^$entries entries" "$work/find.out" ||
    bench_die "Find All Files did not find the $entries entries: $(cat "$work/find.out")"
