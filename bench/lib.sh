# Shared by the benchmarks' run.sh scripts (sourced): timing of whole processes in turn, medians
# and the rows of the one table that ./dev bench prints.
#
# A row is: the figure, our result, the peer or limit measured in the same run (or a fixed goal),
# and the ratio of our time to the peer's time (below 1: faster than the peer). With
# QOR_BENCH_ROWS set, rows are appended to that file as tab-separated fields for ./dev bench to
# print; otherwise each is printed as it comes, so that a run.sh also runs on its own.
# QOR_BENCH_RUNS sets how many times each pair runs (default 3).

BENCH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD_ROOT=${QOR_BUILD_ROOT:-$BENCH_ROOT/build}
BENCH_RUNS=${QOR_BENCH_RUNS:-3}
BENCH_WINE=/usr/lib/wine/wine64
BENCH_SERVER=/usr/lib/wine/wineserver
BENCH_PREFIX=$BENCH_BUILD_ROOT/win64/wineprefix

bench_log() { printf '==> %s\n' "$*" >&2; }
bench_die() { printf 'bench: %s\n' "$*" >&2; exit 1; }

# The Wine environment of the win64 test build's prefix, for programs started without wine-run.
bench_wine_env() {
    export WINEPREFIX=${1:-$BENCH_PREFIX} WINEDEBUG=-all WINEARCH=win64
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Keeps one wineserver alive for the win64 prefix until the script ends, unless ./dev bench
# already keeps one (QOR_BENCH_SERVER=1).
bench_keep_server() {
    "$BENCH_ROOT/scripts/wine-run" --prefix "$BENCH_PREFIX" --init
    [ "${QOR_BENCH_SERVER:-0}" = 1 ] && return 0
    WINEPREFIX=$BENCH_PREFIX $BENCH_SERVER -p
    trap 'WINEPREFIX=$BENCH_PREFIX $BENCH_SERVER -k 2>/dev/null || true' EXIT
}

# Programs that create windows need an X display: without one the script runs itself again
# under an Xvfb of its own.  Call as: bench_need_display "$@"
bench_need_display() {
    [ -n "${DISPLAY:-}" ] || exec "$BENCH_ROOT/scripts/with-xvfb" "$0" "$@"
}

# Builds targets of a preset, configuring the preset first if needed.
bench_build() {
    local preset=$1
    shift
    [ -f "$BENCH_BUILD_ROOT/$preset/build.ninja" ] || "$BENCH_ROOT/dev" build "$preset"
    cmake --build "$BENCH_BUILD_ROOT/$preset" --target "$@" >/dev/null
}

# Z:\... path of a Linux path, as Wine sees it.
bench_winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Seconds (to the microsecond) that a command takes as a whole; its output is discarded. Fails
# when the command fails.
bench_seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || return 1
    end=$(date +%s%N)
    awk -v n=$((end - start)) 'BEGIN { printf "%.6f\n", n / 1e9 }'
}

# The median of the numbers on standard input (the lower middle one of an even count).
bench_median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# a / b with two decimals ("-" when b is 0 or empty).
bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.2f\n", a / b }'; }

# A number with thousands separators and the given decimals: bench_format 1234567.8 0.
bench_format() {
    awk -v x="$1" -v d="${2:-0}" 'BEGIN {
        s = sprintf("%." d "f", x); sign = ""; if (substr(s, 1, 1) == "-") { sign = "-"; s = substr(s, 2) }
        dot = index(s, "."); whole = dot ? substr(s, 1, dot - 1) : s; rest = dot ? substr(s, dot) : ""
        out = ""; while (length(whole) > 3) { out = "," substr(whole, length(whole) - 2) out; whole = substr(whole, 1, length(whole) - 3) }
        print sign whole out rest }'
}

bench_row() {
    if [ -n "${QOR_BENCH_ROWS:-}" ]; then
        printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >>"$QOR_BENCH_ROWS"
    else
        printf '%s: %s | %s | ratio %s\n' "$1" "$2" "$3" "$4"
    fi
}

# Times two commands as whole processes, in turn (ours, peer, ours, peer...), BENCH_RUNS times,
# after one untimed run of each (left out with BENCH_WARMED_UP=1, when the caller ran both),
# and adds the row: the median of each and the median of the ratios of the pairs. The commands
# are shell functions or programs without arguments; the optional AFTER commands run untimed
# after each run of ours and of the peer (to undo its work).
#   bench_pair FIGURE PEER-NAME OURS-COMMAND PEER-COMMAND [OURS-AFTER PEER-AFTER]
bench_pair() {
    local figure=$1 peer_name=$2 ours=$3 peer=$4 ours_after=${5:-true} peer_after=${6:-true}
    local ours_times=() peer_times=() ratios=() run a b
    if [ "${BENCH_WARMED_UP:-0}" != 1 ]; then
        "$ours" >/dev/null 2>&1 || bench_die "$figure: '$ours' failed"
        "$ours_after" >/dev/null 2>&1 || bench_die "$figure: '$ours_after' failed"
        "$peer" >/dev/null 2>&1 || bench_die "$figure: '$peer' failed"
        "$peer_after" >/dev/null 2>&1 || bench_die "$figure: '$peer_after' failed"
    fi
    for run in $(seq "$BENCH_RUNS"); do
        a=$(bench_seconds "$ours") || bench_die "$figure: '$ours' failed"
        "$ours_after" >/dev/null 2>&1 || bench_die "$figure: '$ours_after' failed"
        b=$(bench_seconds "$peer") || bench_die "$figure: '$peer' failed"
        "$peer_after" >/dev/null 2>&1 || bench_die "$figure: '$peer_after' failed"
        ours_times+=("$a") peer_times+=("$b") ratios+=("$(bench_ratio "$a" "$b")")
        bench_log "$figure, run $run: ours $a s, $peer_name $b s"
    done
    a=$(printf '%s\n' "${ours_times[@]}" | bench_median)
    b=$(printf '%s\n' "${peer_times[@]}" | bench_median)
    bench_row "$figure" "$(bench_format "$a" 3) s" "$peer_name $(bench_format "$b" 3) s" \
        "$(printf '%s\n' "${ratios[@]}" | bench_median)"
}

# Runs a command BENCH_RUNS times and prints the median of each field of its output lines
# "KEY VALUE" (one KEY per line, same keys every run) as "KEY MEDIAN" lines, in first-seen order.
bench_median_fields() {
    local run out=
    for run in $(seq "$BENCH_RUNS"); do
        out+=$("$@" | tr -d '\r')$'\n' || return 1
    done
    printf '%s' "$out" | awk 'NF == 2 {
        if (!($1 in n)) order[++keys] = $1
        v[$1, ++n[$1]] = $2 }
        END { for (k = 1; k <= keys; ++k) { key = order[k]; c = n[key]
            for (i = 1; i <= c; ++i) s[i] = v[key, i]
            for (i = 2; i <= c; ++i) for (j = i; j > 1 && s[j - 1] + 0 > s[j] + 0; --j) { t = s[j]; s[j] = s[j - 1]; s[j - 1] = t }
            print key, s[int((c + 1) / 2)] } }'
}
