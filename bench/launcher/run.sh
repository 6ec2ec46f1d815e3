#!/usr/bin/env bash
# The launcher under Wine:
#  - opening the sections of a 100 MB launcher (pantrix_open_sections_bench.exe): the scan and
#    both checks of every section, in memory and through the mapping of a file, against memcpy
#    of the same bytes in the same process (best of five each);
#  - its start-up up to the choice of its VM: a launcher of the shipped size (settings, three
#    archives, one more file, a Java installer; about 1.8 MB) made with pantrix-pack, started with
#    the test double of the VM library named on the command line (which ends the run at its boot
#    call), against a bare program that creates one window, timed as whole processes, in turn.
#   bench/launcher/run.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
bench_need_display "$@"

bench_build win64 pantrix_open_sections_bench Pantrix jvm_double one_window_bench
bench_build host pantrix-pack
bench_keep_server
bench_wine_env

# "in memory: 100.0 MB in 50.0 ms: ...", "memcpy copy: ...", "mapped file: ...".
exe=$BENCH_BUILD_ROOT/win64/bench/launcher/pantrix_open_sections_bench.exe
figures=$(bench_median_fields sh -c "'$BENCH_WINE' '$exe' | awk '
    /^in memory:/ { print \"memory\", \$6 }
    /^memcpy copy:/ { print \"memcpy\", \$6 }
    /^mapped file:/ { print \"mapped\", \$6 }'")
field() { awk -v k="$1" '$1 == k { print $2 }' <<<"$figures"; }
memcpy_ms=$(field memcpy)
bench_row "open the sections of a 100 MB launcher, in memory" "$(field memory) ms" \
    "memcpy $memcpy_ms ms" "$(bench_ratio "$(field memory)" "$memcpy_ms")"
bench_row "open the sections of a 100 MB launcher, mapped file" "$(field mapped) ms" \
    "memcpy $memcpy_ms ms" "$(bench_ratio "$(field mapped)" "$memcpy_ms")"

work=$(mktemp -d)
trap 'rm -rf "$work"; [ "${QOR_BENCH_SERVER:-0}" = 1 ] || $BENCH_SERVER -k 2>/dev/null || true' EXIT
head -c 300000 /dev/urandom >"$work/app.jar"
printf 'tolvimerboot\n' >"$work/tolvimerboot.class"
printf 'mx=256\njars=activation.jar;mail.jar;app.jar;\nminver=1.4.1\nwindowed=yes\nexecwd=*\n' \
    >"$work/settings.txt"
"$BENCH_BUILD_ROOT/host/tools/pantrix_pack/pantrix-pack" \
    --launcher "$BENCH_BUILD_ROOT/win64/launcher/Pantrix.exe" --out "$work/Bench.exe" \
    --app-name "Bench App" --exe-name Bench.exe --settings "$work/settings.txt" \
    --add F:activation.jar="$work/app.jar" --add F:mail.jar="$work/app.jar" \
    --add F:app.jar="$work/app.jar" --add B:lib/extra.jar="$work/app.jar" \
    --add J:java/setup.exe="$work/app.jar" --add F:tolvimerboot.class="$work/tolvimerboot.class" \
    >/dev/null
vm=$(bench_winpath "$BENCH_BUILD_ROOT/win64/tests/launcher/jvm_double/jvm.dll")
launcher() { "$BENCH_WINE" "$work/Bench.exe" "-jvm:$vm"; }
one_window() { "$BENCH_WINE" "$BENCH_BUILD_ROOT/win64/bench/startup/one_window_bench.exe"; }
bench_pair "launcher start to its VM, $(($(stat -c %s "$work/Bench.exe") / 1024)) KB launcher" \
    "one-window program" launcher one_window
