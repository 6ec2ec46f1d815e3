#!/usr/bin/env bash
# A silent installation by the setup engine against Windows Installer's own command line: a
# package of 2,000 small files (made with wixl-heat), installed by a setup with "/s" and by
# "msiexec /i package.msi /qn" into the same TARGETDIR, in the same prefix with the same
# wineserver, timed as whole processes, in turn. Every timed run starts with the product not
# installed (the removal after it is not timed). Goal: the setup at most 1.2 times msiexec's time.
#   bench/silent_install/run.sh [WORKDIR]     (default build/bench/silent_install)
# The prefix is one of the benchmark's own (a fresh product state, its own wineserver), removed
# at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

ROOT=$BENCH_ROOT
BUILD_ROOT=$BENCH_BUILD_ROOT
work=${1:-$BENCH_BUILD_ROOT/bench/silent_install}
prefix=$work/prefix
files=2000
product='{8C1E4A2B-3D5F-4E60-9A7B-1C2D3E4F5A6B}'
revision='{8C1E0000-3D5F-4E60-9A7B-1C2D3E4F5A6B}'
target='C:\QorBench\'

bench_build win64 qorstub
bench_build host qorscript

# The package: 2,000 files of 1 to 4 KB in 20 folders, one component each (wixl-heat), with
# TARGETDIR in its Property table, so that both installers use the same folder.
setup=$work/setup
if [ ! -f "$work/package.done" ]; then
    bench_log "making $files files and the package in $work"
    rm -rf "$work"
    mkdir -p "$work/payload/Files" "$setup"
    for folder in $(seq -w 0 19); do
        mkdir -p "$work/payload/Files/folder$folder"
        for file in $(seq -w 0 99); do
            head -c $((1024 + 10#$file * 30)) /dev/urandom \
                >"$work/payload/Files/folder$folder/file$file.bin"
        done
    done
    (cd "$work/payload" && find Files -type f | sort |
        wixl-heat --prefix Files/ --directory-ref INSTALLDIR --component-group PayloadFiles \
            --var var.Payload >"$work/files.wxs")
    cat >"$work/product.wxs" <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="$product" Name="Qor Bench" Language="1033" Version="1.0.0"
           Manufacturer="Qor Bench" UpgradeCode="{8C1E1111-3D5F-4E60-9A7B-1C2D3E4F5A6B}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="bench.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="INSTALLDIR" Name="Bench"/>
    </Directory>
    <Feature Id="Everything" Level="1">
      <ComponentGroupRef Id="PayloadFiles"/>
    </Feature>
  </Product>
</Wix>
WXS
    (cd "$work/payload" && wixl -D Payload=Files -o "$setup/Bench.msi" "$work/product.wxs" \
        "$work/files.wxs")
    msibuild "$setup/Bench.msi" -q \
        "INSERT INTO \`Property\` (\`Property\`, \`Value\`) VALUES ('TARGETDIR', '$target')"
    msibuild "$setup/Bench.msi" -s "Qor Bench" "Qor Bench" "Intel;1033" "$revision"
    touch "$work/package.done"
fi

# The setup: one Apply Changes, no dialogs, an empty resource archive; REMOVE=TRUE removes.
cat >"$work/Bench.listing" <<LISTING
@title Qor Bench
@company Qor Bench
@product-code $product
@revision-code $revision
Evaluate Expression | \$REMOVE\$ = "TRUE" | REMOVING
If | REMOVING | 0 | TRUE | FALSE
  Apply Changes |  | RESULT | FALSE | TRUE
Else
  Apply Changes |  | RESULT | TRUE | FALSE
End
LISTING
"$BUILD_ROOT/host/tools/script_compiler/qorscript" "$work/Bench.listing" \
    "$BUILD_ROOT/win64/engine/session/qorstub.exe" "$setup/Bench.exe"
cp "$BUILD_ROOT/win64/engine/session/qor.dll" "$setup/"
mkdir -p "$work/empty" "$setup/data"
rm -f "$setup/Bench.res"
(cd "$work/empty" && 7zz a -bd -bso0 -bsp0 "$setup/Bench.res" .)
: >"$setup/data/$product"

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
WINE=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
stop() {
    $server -k 2>/dev/null || true
    $server -w 2>/dev/null || true
    rm -rf "$prefix" "$prefix.lock" "$prefix.log"
}
trap stop EXIT
rm -rf "$prefix"
"$ROOT/scripts/wine-run" --prefix "$prefix" --init
# The server that made the prefix, replaced by a persistent one for every timed run.
$server -k 2>/dev/null || true
$server -w 2>/dev/null || true
$server -p
"$WINE" wineboot -u >/dev/null 2>&1 || true

package="Z:${setup//\//\\}\\Bench.msi"
installed_files() { find "$prefix/drive_c/QorBench" -type f 2>/dev/null | wc -l; }

setup_install() { (cd "$setup" && "$WINE" Bench.exe /s); }
setup_remove() { (cd "$setup" && "$WINE" Bench.exe /s REMOVE=TRUE); }
msiexec_install() { "$WINE" msiexec /i "$package" /qn "TARGETDIR=$target"; }
msiexec_remove() { "$WINE" msiexec /x "$package" /qn; }

# Once each, untimed: both must install every file and remove them again.
setup_install
bench_log "setup /s installed $(installed_files) files"
[ "$(installed_files)" -eq $files ] || { bench_log "the setup did not install every file"; exit 1; }
setup_remove
[ "$(installed_files)" -eq 0 ] || { bench_log "the setup's removal left files"; exit 1; }
msiexec_install
bench_log "msiexec /i /qn installed $(installed_files) files"
[ "$(installed_files)" -eq $files ] || { bench_log "msiexec did not install every file"; exit 1; }
msiexec_remove

# Both ran once above.
BENCH_WARMED_UP=1 bench_pair "silent installation of $files files (goal: at most 1.20)" \
    "msiexec /i /qn" setup_install msiexec_install setup_remove msiexec_remove
