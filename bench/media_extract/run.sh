#!/usr/bin/env bash
# A setup's web media block of about 200 MB (LZMA2, 2,000 files, 200 of them placed by the
# file list) acquired from the local copy beside the setup: the whole silent setup under Wine
# (start-up, EnsureMedia's extraction into the private temporary folder, the placements and the
# moves into the cache folder), against 7-Zip's own 7zz extracting the same archive natively,
# timed as whole processes, in turn. The setup program keeps itself to the first processor (as
# its start-up does on every machine), so 7zz is timed a second time on one processor too.
#   bench/media_extract/run.sh [WORKDIR]     (default build/bench/media_extract)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

work=${1:-$BENCH_BUILD_ROOT/bench/media_extract}
revision='{BE0C0000-0000-4000-8000-0000000BE7C4}'
archive=$work/Block1.7zip

bench_build win64 qorstub
bench_build host qorscript
bench_keep_server
bench_wine_env

# Payload: 2,000 files of base64 text made from random bytes (100 KB each before encoding), in
# twenty folders below the top folder named like the block.
if [ ! -f "$archive" ]; then
    bench_log "making the payload and the archive in $work (a few minutes)"
    rm -rf "$work"
    mkdir -p "$work/payload/Block1"
    for folder in $(seq -w 1 20); do
        mkdir -p "$work/payload/Block1/f$folder"
        for file in $(seq -w 1 100); do
            head -c 102400 /dev/urandom | base64 -w 76 >"$work/payload/Block1/f$folder/$file.txt"
        done
    done
    (cd "$work/payload" && 7zz a -bd -bso0 -bsp0 -m0=LZMA2 -mx=1 "$archive.part" Block1)
    mv "$archive.part" "$archive"
    rm -rf "$work/payload"
fi

# The setup: one statement that needs the block; every tenth file placed by the file list.
setup=$work/setup
rm -rf "$setup" "$work/empty"
mkdir -p "$setup" "$work/empty"
{
    printf '@media-layout 2\n@revision-code %s\n' "$revision"
    for folder in $(seq -w 1 20); do
        for file in $(seq -w 10 10 100); do
            printf '@file Block1 | f%s\\%s.txt | placed\\f%s\\\n' "$folder" "$file" "$folder"
        done
    done
    printf 'Web Media Block | Block1 | http://127.0.0.1:9/Block1.7zip\n'
    printf '[header 51A0F001] [media BLOCK1\\] Install Files | *.* | a | C:\\App\\\n'
} >"$work/setup.listing"
"$BENCH_BUILD_ROOT/host/tools/script_compiler/qorscript" "$work/setup.listing" \
    "$BENCH_BUILD_ROOT/win64/engine/session/qorstub.exe" "$setup/setup.exe"
cp "$BENCH_BUILD_ROOT/win64/engine/session/qor.dll" "$setup/"
(cd "$work/empty" && 7zz a -bd -bso0 -bsp0 "$setup/setup.res" .)
printf '<?xml version="1.0" encoding="utf-8"?>\n<Include/>\n' >"$work/gallery.wxi"
(cd "$work" && wixl -o "$setup/setup.msi" "$BENCH_ROOT/examples/setup/DemoSetup.wxs")
ln -sf "$archive" "$setup/Block1.7zip"

# Each run starts without the cache folder (wherever the prefix keeps application data).
clear_cache() {
    find "$BENCH_PREFIX/drive_c" -maxdepth 7 -type d -name "$revision" -prune \
        -exec rm -rf {} + 2>/dev/null || true
}
setup_media() { clear_cache; "$BENCH_WINE" "$setup/setup.exe" /s; }
native_extract() { rm -rf "$work/out-7zz"; 7zz x -y -bd -bso0 -bsp0 "-o$work/out-7zz" "$archive"; }
native_one_processor() { rm -rf "$work/out-7zz"; taskset -c 0 7zz x -y -bd -bso0 -bsp0 -mmt1 \
    "-o$work/out-7zz" "$archive"; }

bench_pair "setup acquiring a $(du -m "$archive" | cut -f1) MB media block (2,000 files)" \
    "7zz x natively" setup_media native_extract
bench_pair "the same, against 7zz on one processor" "7zz x -mmt1, one processor" \
    setup_media native_one_processor
placed=$(find "$BENCH_PREFIX/drive_c" -maxdepth 7 -type d -name "$revision" | head -1)
[ -n "$placed" ] && cmp -s "$placed/placed/f01/010.txt" "$work/out-7zz/Block1/f01/010.txt" ||
    bench_die "the setup did not place the block's files as 7zz extracted them"
clear_cache
rm -rf "$work/out-7zz"
