#!/usr/bin/env bash
# Start-up time of the setup program under Wine: from the start of the process to its first
# statement, for a setup whose resource archive holds 20 MB and for one whose resource archive
# is empty. The first statement of both scripts calls end.dll, which ends the process, so the
# whole process's time is the start-up's. The peer is a bare program that creates one window
# (one_window_bench.exe), in the same prefix with the same wineserver, timed in turn.
#   bench/startup/run.sh [WORKDIR]     (default build/bench/startup)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
bench_need_display "$@"

work=${1:-$BENCH_BUILD_ROOT/bench/startup}
bench_build win64 qorstub end_process_plugin one_window_bench
bench_build host qorscript
bench_keep_server
bench_wine_env

rm -rf "$work"
mkdir -p "$work/large" "$work/empty-resources"
head -c $((20 * 1024 * 1024)) /dev/urandom >"$work/large/media.bin"
(cd "$work/large" && 7zz a -bd -bso0 -bsp0 -mx=1 "$work/large.7z" .)
(cd "$work/empty-resources" && 7zz a -bd -bso0 -bsp0 "$work/empty.7z" .)
# The example's package without its generated gallery of samples (an empty include).
printf '<?xml version="1.0" encoding="utf-8"?>\n<Include/>\n' >"$work/gallery.wxi"
(cd "$work" && wixl -o "$work/package.msi" "$BENCH_ROOT/examples/setup/DemoSetup.wxs")

# Both setups take end.dll from the media folder END\ of their data folder (an empty archive
# cannot carry it), so the two differ in their resource archives alone.
printf '@plugin End Process\n[media END\\] End Process | | end.dll\nComment\n' >"$work/setup.listing"
for kind in large empty; do
    folder=$work/setup-$kind
    mkdir -p "$folder/data/END"
    "$BENCH_BUILD_ROOT/host/tools/script_compiler/qorscript" "$work/setup.listing" \
        "$BENCH_BUILD_ROOT/win64/engine/session/qorstub.exe" "$folder/setup.exe"
    cp "$BENCH_BUILD_ROOT/win64/engine/session/qor.dll" "$folder/"
    cp "$work/$kind.7z" "$folder/setup.res"
    cp "$work/package.msi" "$folder/setup.msi"
    cp "$BENCH_BUILD_ROOT/win64/bench/startup/end.dll" "$folder/data/END/"
done

# Each start first removes the support folders that earlier runs left in the temporary folder.
temp=$("$BENCH_WINE" winepath -u 'C:\users' 2>/dev/null)/$(id -un)/Temp
start_setup() { rm -rf "$temp"/qor*; "$BENCH_WINE" "$work/setup-$1/setup.exe" /s; }
start_large() { start_setup large; }
start_empty() { start_setup empty; }
one_window() { "$BENCH_WINE" "$BENCH_BUILD_ROOT/win64/bench/startup/one_window_bench.exe"; }

bench_pair "setup start to first statement, 20 MB resources" "one-window program" \
    start_large one_window
bench_pair "setup start to first statement, empty resources" "one-window program" \
    start_empty one_window
