#!/usr/bin/env bash
# Loading a script of 20,000 statements and expanding texts over a store of 300 variables, under
# Wine (script_load_bench.exe). No peer: the figures are ours alone.
#   bench/script_load/run.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

bench_build win64 script_load_bench
bench_keep_server
bench_wine_env
exe=$BENCH_BUILD_ROOT/win64/bench/script_load_bench.exe
# "  LoadScript  1234 us", "  GetParameter ... 567 us (...)", "  no reference  0.12 us per call".
figures=$(bench_median_fields sh -c "'$BENCH_WINE' '$exe' | awk '
    /LoadScript/ { print \"load\", \$2 }
    /GetParameter/ { print \"lookups\", \$(NF - 5) }
    / us per call/ { name = \$0; sub(/^ +/, \"\", name); sub(/ +[0-9.]+ us per call.*/, \"\", name)
                     gsub(/[ ,\$]+/, \"_\", name); print \"expand:\" name, \$(NF - 3) }'")
while read -r key value; do
    case $key in
        load) bench_row "load a script of 20,000 statements" "$(bench_format "$value") us" - - ;;
        lookups) bench_row "read every parameter of 20,000 statements" \
            "$(bench_format "$value") us" - - ;;
        expand:*) name=${key#expand:} name=${name//_/ }
            bench_row "expand over 300 variables: ${name% }" \
            "$(bench_format "$value" 2) us" - - ;;
    esac
done <<<"$figures"
