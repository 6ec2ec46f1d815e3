#!/usr/bin/env bash
# A 200 MB web media archive from the test HTTP server of 127.0.0.1 (scripts/with-http-server)
# through DownloadMedia under Wine, by each transport (HTTP over WinINet; the URL moniker
# service, which writes the data twice: its cache file, then the archive), against curl -o of
# the same address natively, timed as whole processes, in turn. Goals: HTTP within 1.5x of
# curl, the moniker within 3x.
#   bench/web_download/run.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

if [ -z "${QOR_HTTP_PORT:-}" ]; then
    exec "$BENCH_ROOT/scripts/with-http-server" "$0" "$@"
fi

bench_build win64 web_download_bench
bench_keep_server
bench_wine_env
exe=$BENCH_BUILD_ROOT/win64/bench/web_download_bench.exe
work=$(mktemp -d)
trap 'rm -rf "$work"; [ "${QOR_BENCH_SERVER:-0}" = 1 ] || WINEPREFIX=$BENCH_PREFIX $BENCH_SERVER -k 2>/dev/null || true' EXIT

bench_log "making the 200 MB archive the server offers"
head -c 209715200 /dev/urandom >"$QOR_HTTP_FOLDER/payload.7zip"
address=http://127.0.0.1:$QOR_HTTP_PORT/files/payload.7zip

http_download() { "$BENCH_WINE" "$exe" http "$address" "$(bench_winpath "$work/http.7zip")"; }
moniker_download() { "$BENCH_WINE" "$exe" moniker "$address" "$(bench_winpath "$work/moniker.7zip")"; }
curl_download() { curl -sS -f -o "$work/curl.7zip" "$address"; }
remove_http() { cmp -s "$work/http.7zip" "$QOR_HTTP_FOLDER/payload.7zip" && rm -f "$work/http.7zip"; }
remove_moniker() { cmp -s "$work/moniker.7zip" "$QOR_HTTP_FOLDER/payload.7zip" && rm -f "$work/moniker.7zip"; }
remove_curl() { rm -f "$work/curl.7zip"; }

bench_pair "download 200 MB over HTTP (WinINet)" "curl -o natively" \
    http_download curl_download remove_http remove_curl
bench_pair "download 200 MB with the URL moniker" "curl -o natively" \
    moniker_download curl_download remove_moniker remove_curl
