#!/usr/bin/env bash
# Fuzzes the dialog file reader (parser, applier, picture decoders) with libFuzzer.
#   bench/fuzz_dialog_file/run.sh [SECONDS]      (default 600)
# Installs Debian's clang and libclang-rt-14-dev when missing, builds the fuzz target with
# -fsanitize=fuzzer,address,undefined and the text-form tool into build/fuzz_dialog_file/,
# seeds the corpus with dialog files compiled from the text forms of the tests and with the
# test pictures, runs for SECONDS and prints the executions per second. Inputs that crash are
# kept under build/fuzz_dialog_file/crashes/ (each one becomes a fixture of the tests).
# Not part of ./dev test; do not run it while building: it takes one core.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SECONDS_TO_RUN=${1:-600}
OUT=${QOR_BUILD_ROOT:-$ROOT/build}/fuzz_dialog_file
HERE=$ROOT/bench/fuzz_dialog_file
ENGINE=$ROOT/engine/dialogs
TOOL=$ROOT/tools/dialog_compiler

log() { printf '==> %s\n' "$*" >&2; }
die() { printf 'fuzz_dialog_file: %s\n' "$*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@";
    else die "need root to run: $*"; fi
}

packages=(clang libclang-rt-14-dev libpng-dev libjpeg62-turbo-dev imagemagick)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

mkdir -p "$OUT/corpus" "$OUT/crashes" "$OUT/pictures"
reader_sources=(dialog_stream dialog_reader extended_float named_constants property_conversion
    utf8_text picture_data dib_decoder bmp_decoder ico_decoder metafile_header png_decoder
    jpeg_decoder)
sources=()
for s in "${reader_sources[@]}"; do sources+=("$ENGINE/$s.cpp"); done

log "building the fuzz target"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$ENGINE" "$HERE/fuzz_dialog_file.cpp" "${sources[@]}" -lpng -ljpeg \
    -o "$OUT/fuzz_dialog_file"
log "building the text-form tool"
clang++ -std=c++20 -O1 -I"$ENGINE" -I"$TOOL" "$TOOL"/main.cpp "$TOOL"/dialog_text_*.cpp \
    "${sources[@]}" -lpng -ljpeg -o "$OUT/qordialog"

log "seeding the corpus"
"$ROOT/tests/dialogs/make-pictures.sh" "$OUT/pictures" >/dev/null
cp "$HERE/seed.dialog" "$OUT/pictures/seed.dialog"
"$OUT/qordialog" "$OUT/pictures/seed.dialog" "$OUT/seed.dfm"
"$OUT/qordialog" "$ROOT/tests/tools/sample.dialog" "$OUT/sample.dfm"
# First byte 0: a dialog file; 1: a picture value (short class name, then the file).
seed() { { printf "\\$(printf '%03o' "$1")"; cat; } >"$OUT/corpus/$2"; }
seed 0 seed.dfm <"$OUT/seed.dfm"
seed 0 sample.dfm <"$OUT/sample.dfm"
le32() { printf "\\$(printf '%03o' $(($1 & 255)))\\$(printf '%03o' $((($1 >> 8) & 255)))\\$(printf '%03o' $((($1 >> 16) & 255)))\\$(printf '%03o' $((($1 >> 24) & 255)))"; }
for picture in "$OUT"/pictures/*.bmp "$OUT"/pictures/*.jpg "$OUT"/pictures/*.png "$OUT"/pictures/*.ico; do
    name=$(basename "$picture")
    size=$(stat -c %s "$picture")
    case $name in
        *.bmp) { printf '\001\007TBitmap'; le32 "$size"; cat "$picture"; } >"$OUT/corpus/$name" ;;
        *.jpg) { printf '\001\012TJPEGImage'; le32 "$size"; cat "$picture"; } >"$OUT/corpus/$name" ;;
        *.png) { printf '\001\011TPNGImage'; cat "$picture"; } >"$OUT/corpus/$name" ;;
        *.ico) { printf '\001\005TIcon'; cat "$picture"; } >"$OUT/corpus/$name" ;;
    esac
done

log "fuzzing for $SECONDS_TO_RUN seconds"
status=0
"$OUT/fuzz_dialog_file" "$OUT/corpus" -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
    -artifact_prefix="$OUT/crashes/" -rss_limit_mb=2048 -timeout=10 \
    >"$OUT/fuzz.log" 2>&1 || status=$?
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$OUT/fuzz.log" || true
if [ $status -ne 0 ]; then
    tail -40 "$OUT/fuzz.log"
    die "the fuzzer found a crash (status $status); inputs in $OUT/crashes/, log $OUT/fuzz.log"
fi
log "no crash; log in $OUT/fuzz.log"
