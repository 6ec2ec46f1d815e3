#!/usr/bin/env bash
# Extraction of a 7z archive of about 200 MB (LZMA2) through qor.dll under Wine
# (archive_extract_bench.exe, the engine's way), against 7-Zip's own 7zz natively, timed as whole
# processes, in turn.
#   bench/archive_extract/run.sh [WORKDIR]     (default build/bench/archive_extract)
# The archive is made once per WORKDIR; each run overwrites the previous output.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

work=${1:-$BENCH_BUILD_ROOT/bench/archive_extract}
archive=$work/payload.7z

# Payload: 24 files of 10 MB of base64 text made from random bytes (about 6 bits of entropy
# per byte, so LZMA2 has real work on every byte), packed to about 200 MB (-mx=1 keeps the
# set-up short; decoding speed hardly depends on the level).
if [ ! -f "$archive" ]; then
    bench_log "making the payload and the archive in $work (a minute or two)"
    rm -rf "$work"
    mkdir -p "$work/payload"
    for n in $(seq -w 1 24); do
        head -c 7864320 /dev/urandom | base64 -w 76 >"$work/payload/part-$n.txt"
    done
    (cd "$work/payload" && 7zz a -bd -bso0 -bsp0 -m0=LZMA2 -mx=1 "$archive.part" .)
    mv "$archive.part" "$archive"
    rm -rf "$work/payload"
fi

bench_build win64 archive_extract_bench
bench_keep_server
bench_wine_env
exe=$BENCH_BUILD_ROOT/win64/bench/archive_extract_bench.exe

qor_extract() { "$BENCH_WINE" "$exe" "$(bench_winpath "$archive")" "$(bench_winpath "$work/out-qor")"; }
native_extract() { 7zz x -y -bd -bso0 -bsp0 "-o$work/out-7zz" "$archive"; }

bench_pair "extract $(du -m "$archive" | cut -f1) MB of 7z (LZMA2)" "7zz x natively" \
    qor_extract native_extract
cmp -s "$work/out-qor/part-01.txt" "$work/out-7zz/part-01.txt" ||
    bench_die "qor.dll and 7zz extracted different bytes"
rm -rf "$work/out-qor" "$work/out-7zz"
