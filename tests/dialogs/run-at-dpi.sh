#!/usr/bin/env bash
# Runs a GUI test program in a Wine prefix of its own whose system DPI is DPI, under a private
# Xvfb and on a desktop of that display's own. Wine takes the DPI from
# HKCU\Control Panel\Desktop\LogPixels when its server starts; the shared prefix of the build
# keeps 96 DPI for the tests that run beside this one.
#   run-at-dpi.sh DPI PREFIX ARCH PROGRAM [ARGS...]     (PROGRAM: desktop_run.exe and the test)
# The test program finds the DPI it is run for in QOR_EXPECT_DPI.
set -euo pipefail

dpi=$1 prefix=$2 arch=$3
shift 3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
server=/usr/lib/wine/wineserver

run() { "$root/scripts/wine-run" --prefix "$prefix" --arch "$arch" "$@"; }
stop() {
    WINEPREFIX=$prefix $server -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix $server -w >/dev/null 2>&1 || true
}

"$root/scripts/wine-run" --prefix "$prefix" --init
# One program at a time in this prefix.
exec 8>"$prefix.dpi.lock"
flock 8
if [ "$(cat "$prefix/.qor-dpi" 2>/dev/null || true)" != "$dpi" ]; then
    stop
    run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >/dev/null 2>&1
    stop
    echo "$dpi" >"$prefix/.qor-dpi"
fi
# The server and Wine's services start without our standard streams: a process holding CTest's
# output pipe would keep CTest waiting after the test. A server still up from the set-up ends
# first.
stop
WINEPREFIX=$prefix $server -p </dev/null >/dev/null 2>&1
run wineboot -u </dev/null >/dev/null 2>&1 || true
rc=0
QOR_EXPECT_DPI=$dpi "$root/scripts/with-xvfb" "$root/scripts/wine-run" --prefix "$prefix" \
    --arch "$arch" "$@" || rc=$?
stop
exit $rc
